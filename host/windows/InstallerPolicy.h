#pragma once
// When a downloaded installer may run, and how it is started: only a file whose Authenticode
// signature verifies and whose signer is the publisher this build pins. No Qt here: the rules
// are tested natively, the Windows calls behind them cross-compiled and run under Wine.
#include <string>
#include <string_view>

namespace quivo::win {

enum class SignatureState { Absent, Invalid, Valid };

struct SignatureCheck {
    SignatureState state = SignatureState::Absent;
    std::string subject;    // the signing certificate's subject, e.g. "CN=Quivo, O=Quivo, C=IN"
    std::string commonName; // its common name, e.g. "Quivo"
};

enum class InstallerKind { Exe, Msi, Other };
InstallerKind installerKind(std::wstring_view path); // by extension, any case

// A pinned publisher containing "=" names the whole subject; otherwise the common name.
// Exact comparison; an empty pin matches nothing.
bool signedBy(const SignatureCheck &check, std::string_view publisher);

struct LaunchPlan {
    bool allowed = false;
    std::string refusal;      // why not, for the log
    std::wstring program;     // full path of what runs
    std::wstring commandLine; // as CreateProcess takes it, program first
};

// .exe files run themselves; .msi packages run through the system's msiexec ("/i"), named by
// its full path in the system folder so that no other msiexec on the search path is taken.
LaunchPlan planInstallerStart(const SignatureCheck &check, std::string_view publisher, std::wstring_view path,
                              std::wstring_view systemDirectory);

// One argument quoted for CommandLineToArgvW and the C runtime's parser.
std::wstring quoteArgument(std::wstring_view argument);

// The system calls behind the plan; Windows has the real ones, tests have fakes.
class InstallerSystem {
public:
    virtual ~InstallerSystem() = default;
    virtual SignatureCheck inspect(const std::wstring &path) = 0;
    virtual bool spawn(const std::wstring &program, const std::wstring &commandLine, const std::wstring &workingDirectory,
                       std::string &error) = 0;
    virtual std::wstring systemDirectory() = 0;
};

#ifdef _WIN32
// WinVerifyTrust with revocation checks over the whole chain; CreateProcessW.
class WindowsInstallerSystem : public InstallerSystem {
public:
    SignatureCheck inspect(const std::wstring &path) override;
    bool spawn(const std::wstring &program, const std::wstring &commandLine, const std::wstring &workingDirectory,
               std::string &error) override;
    std::wstring systemDirectory() override;
};
#endif

} // namespace quivo::win
