#include "InstallerPolicy.h"

#include <algorithm>
#include <cwctype>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <vector>
#endif

namespace quivo::win {

namespace {
bool endsWithNoCase(std::wstring_view text, std::wstring_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}
} // namespace

InstallerKind installerKind(std::wstring_view path)
{
    if (endsWithNoCase(path, L".exe"))
        return InstallerKind::Exe;
    if (endsWithNoCase(path, L".msi"))
        return InstallerKind::Msi;
    return InstallerKind::Other;
}

bool signedBy(const SignatureCheck &check, std::string_view publisher)
{
    if (publisher.empty())
        return false;
    const std::string &name = publisher.find('=') != std::string_view::npos ? check.subject : check.commonName;
    return name == publisher;
}

std::wstring quoteArgument(std::wstring_view argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    std::wstring quoted = L"\"";
    for (auto it = argument.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != argument.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == argument.end()) {
            // Doubled, so that they do not escape the closing quote.
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
            quoted.push_back(L'"');
        } else {
            quoted.append(backslashes, L'\\');
            quoted.push_back(*it);
        }
    }
    quoted.push_back(L'"');
    return quoted;
}

LaunchPlan planInstallerStart(const SignatureCheck &check, std::string_view publisher, std::wstring_view path,
                              std::wstring_view systemDirectory)
{
    LaunchPlan plan;
    const InstallerKind kind = installerKind(path);
    if (kind == InstallerKind::Other) {
        plan.refusal = "only .exe and .msi installers are started";
        return plan;
    }
    if (publisher.empty()) {
        plan.refusal = "this build names no installer publisher, so no installer is started";
        return plan;
    }
    if (check.state == SignatureState::Absent) {
        plan.refusal = "the installer is not signed";
        return plan;
    }
    if (check.state == SignatureState::Invalid) {
        plan.refusal = "the installer's signature does not verify";
        return plan;
    }
    if (!signedBy(check, publisher)) {
        plan.refusal = "the installer is signed by \"" + check.subject + "\", not by \"" + std::string(publisher) + "\"";
        return plan;
    }
    plan.allowed = true;
    if (kind == InstallerKind::Exe) {
        plan.program = std::wstring(path);
        plan.commandLine = quoteArgument(path);
    } else {
        std::wstring folder(systemDirectory);
        if (!folder.empty() && folder.back() != L'\\')
            folder.push_back(L'\\');
        plan.program = folder + L"msiexec.exe";
        plan.commandLine = quoteArgument(plan.program) + L" /i " + quoteArgument(path);
    }
    return plan;
}

#ifdef _WIN32

namespace {
std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::string systemMessage(DWORD code)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : L"error " + std::to_wstring(code);
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return utf8(text);
}

void readSigner(HANDLE stateData, SignatureCheck &check)
{
    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(stateData);
    CRYPT_PROVIDER_SGNR *signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT *cert = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    if (!cert || !cert->pCert)
        return;
    PCCERT_CONTEXT context = cert->pCert;
    std::vector<wchar_t> buffer(CertNameToStrW(X509_ASN_ENCODING, &context->pCertInfo->Subject, CERT_X500_NAME_STR, nullptr, 0));
    if (!buffer.empty()) {
        CertNameToStrW(X509_ASN_ENCODING, &context->pCertInfo->Subject, CERT_X500_NAME_STR, buffer.data(), DWORD(buffer.size()));
        check.subject = utf8(buffer.data());
    }
    buffer.assign(CertGetNameStringW(context, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0), L'\0');
    if (!buffer.empty()) {
        CertGetNameStringW(context, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, buffer.data(), DWORD(buffer.size()));
        check.commonName = utf8(buffer.data());
    }
}
} // namespace

SignatureCheck WindowsInstallerSystem::inspect(const std::wstring &path)
{
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

    SignatureCheck check;
    switch (status) {
    case ERROR_SUCCESS:
        check.state = SignatureState::Valid;
        break;
    case TRUST_E_NOSIGNATURE:
    case TRUST_E_SUBJECT_FORM_UNKNOWN:
    case TRUST_E_PROVIDER_UNKNOWN:
        check.state = SignatureState::Absent;
        break;
    default:
        check.state = SignatureState::Invalid;
        break;
    }
    if (data.hWVTStateData)
        readSigner(data.hWVTStateData, check); // also for a failed check: the log names the signer
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return check;
}

bool WindowsInstallerSystem::spawn(const std::wstring &program, const std::wstring &commandLine,
                                   const std::wstring &workingDirectory, std::string &error)
{
    std::wstring mutableLine = commandLine; // CreateProcessW may write to it
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup, &process)) {
        error = systemMessage(GetLastError());
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

std::wstring WindowsInstallerSystem::systemDirectory()
{
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    return length && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring(L"C:\\Windows\\System32");
}

#endif

} // namespace quivo::win
