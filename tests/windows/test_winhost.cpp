// The host's Win32 layer: the portable rules everywhere, the Windows calls under Wine (built
// with MinGW). With QUIVO_TEST_RESOURCES the program carries the host's .rc, read back here
// through the same calls Explorer and the loader use.
#include "InstallerPolicy.h"
#include "RawSpooler.h"
#include "WinHost.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <shellapi.h>
#include <fstream>
#include <set>
#endif

using namespace quivo::win;

namespace {
int failures = 0;
#define CHECK(cond, ...)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            ++failures;                                                                                                \
            std::printf("FAIL %s:%d: %s: ", __FILE__, __LINE__, #cond);                                              \
            std::printf(__VA_ARGS__);                                                                                  \
            std::printf("\n");                                                                                         \
        }                                                                                                              \
    } while (0)

void dpiScaling()
{
    struct Case { unsigned dpi; Rect expected; };
    const Rect logical{10, 10, 1280, 720};
    const Case cases[] = {
        {96, {10, 10, 1280, 720}},   {120, {12, 12, 1600, 900}},  {144, {15, 15, 1920, 1080}},
        {168, {17, 17, 2240, 1260}}, {192, {20, 20, 2560, 1440}}, {100, {10, 10, 1333, 750}}, // truncated
    };
    for (const Case &c : cases) {
        const Rect r = scaledToDpi(logical, c.dpi);
        CHECK(r == c.expected, "%u DPI gave (%d, %d) %d x %d", c.dpi, r.x, r.y, r.width, r.height);
    }
    const Rect left = scaledToDpi({-10, 10, 1280, 720}, 144); // a monitor left of the primary
    CHECK(left.x == -15, "got %d", left.x);
}

void spoolerRules()
{
    CHECK(validPrinterName(L"EPSON TM-T82 Receipt"), "a plain name");
    CHECK(validPrinterName(L"\\\\counter-pc\\TM-T82"), "a shared printer");
    CHECK(!validPrinterName(L""), "empty");
    CHECK(!validPrinterName(L"TM\x1b-T82"), "a control character");
    CHECK(!validPrinterName(std::wstring(221, L'x')), "too long");

    struct Case { std::uint32_t attributes, status; const char *reason; };
    const Case cases[] = {
        {0, 0, nullptr},                        // ready
        {0, 0x400, nullptr},                    // printing
        {0x400, 0, "is offline"},               // "Use printer offline"
        {0, 0x80, "is offline"},
        {0, 0x10, "is out of paper"},
        {0, 0x400000, "has its cover open"},
        {0, 0x1, "is paused in Windows"},
        {0, 0x2, "reports an error"},
        {0, 0x10 | 0x80, "is offline"},         // offline says more than out of paper
    };
    for (const Case &c : cases) {
        const std::optional<std::string> r = refusalFor(c.attributes, c.status);
        CHECK(bool(r) == bool(c.reason), "attributes %x status %x", c.attributes, c.status);
        if (r && c.reason)
            CHECK(r->rfind(c.reason, 0) == 0, "status %x gave %s", c.status, r->c_str());
    }
    const std::string noSuch = spoolMessage("TM-T82", SpoolResult{SpoolStep::Open, 1801, 0});
    CHECK(noSuch.find("Windows has no printer named TM-T82") == 0, "%s", noSuch.c_str());
    const std::string paper = spoolMessage("TM-T82", SpoolResult{SpoolStep::State, 0, 0x10});
    CHECK(paper == "The printer TM-T82 is out of paper", "%s", paper.c_str());
    const std::string write = spoolMessage("TM-T82", SpoolResult{SpoolStep::Write, 6, 0});
    CHECK(write == "Windows could not send the receipt to TM-T82 (error 6)", "%s", write.c_str());
}

void titleBarDecision()
{
    CHECK(titleBarFor(std::nullopt) == TitleBar::Unchanged, "missing value");
    CHECK(titleBarFor(0u) == TitleBar::Dark, "0");
    CHECK(titleBarFor(1u) == TitleBar::Light, "1");
    CHECK(titleBarFor(2u) == TitleBar::Light, "2");
}

void argumentQuoting()
{
    struct Case { const wchar_t *argument; const wchar_t *quoted; };
    const Case cases[] = {
        {L"C:\\Downloads\\quivo.exe", L"C:\\Downloads\\quivo.exe"},
        {L"C:\\My Downloads\\quivo.msi", L"\"C:\\My Downloads\\quivo.msi\""},
        {L"", L"\"\""},
        {L"C:\\with space\\", L"\"C:\\with space\\\\\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"a\\\\\"b c", L"\"a\\\\\\\\\\\"b c\""},
    };
    for (const Case &c : cases) {
        const std::wstring quoted = quoteArgument(c.argument);
        CHECK(quoted == c.quoted, "%ls became %ls", c.argument, quoted.c_str());
#ifdef _WIN32
        // The system's own parser gives the argument back unchanged.
        const std::wstring line = L"prog " + quoted;
        int count = 0;
        LPWSTR *argv = CommandLineToArgvW(line.c_str(), &count);
        CHECK(argv && count == 2 && std::wstring(argv[1]) == c.argument, "%ls did not survive the parser", c.argument);
        LocalFree(argv);
#endif
    }
    CHECK(installerKind(L"C:\\d\\Quivo-1.0.0+2.EXE") == InstallerKind::Exe, "upper-case .EXE");
    CHECK(installerKind(L"C:\\d\\quivo.msi") == InstallerKind::Msi, ".msi");
    CHECK(installerKind(L"C:\\d\\quivo.msi.bat") == InstallerKind::Other, ".bat");
    CHECK(installerKind(L"C:\\d\\exe") == InstallerKind::Other, "no extension");
}

#ifdef _WIN32

const wchar_t *kScratchKey = L"Software\\QuivoTests\\Personalize";

HWND makeWindow()
{
    return CreateWindowExW(0, L"STATIC", L"QUIVO test", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

void registryTheme(HWND window)
{
    struct Case { const char *name; DWORD type; DWORD value; bool present; TitleBar expected; };
    const Case cases[] = {
        {"missing", REG_DWORD, 0, false, TitleBar::Unchanged},
        {"dark", REG_DWORD, 0, true, TitleBar::Dark},
        {"light", REG_DWORD, 1, true, TitleBar::Light},
        {"text, not a number", REG_SZ, 0, true, TitleBar::Unchanged},
    };
    for (const Case &c : cases) {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuivoTests");
        HKEY key = nullptr;
        CHECK(RegCreateKeyExW(HKEY_CURRENT_USER, kScratchKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS,
              "scratch key");
        if (c.present && c.type == REG_DWORD)
            RegSetValueExW(key, kLightThemeValue, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&c.value), sizeof(c.value));
        if (c.present && c.type == REG_SZ)
            RegSetValueExW(key, kLightThemeValue, 0, REG_SZ, reinterpret_cast<const BYTE *>(L"0"), 2 * sizeof(wchar_t));
        RegCloseKey(key);
        const TitleBar bar = applyTitleBarTheme(window, HKEY_CURRENT_USER, kScratchKey);
        CHECK(bar == c.expected, "%s: got %d", c.name, int(bar));
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuivoTests");
    CHECK(!readDword(HKEY_CURRENT_USER, kScratchKey, kLightThemeValue), "no key at all");

    CHECK(isThemeChangeMessage(WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), "colorisation");
    CHECK(isThemeChangeMessage(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet")), "app mode");
    CHECK(!isThemeChangeMessage(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment")), "other setting");
    CHECK(!isThemeChangeMessage(WM_SETTINGCHANGE, 0, 0), "no area");
    CHECK(!isThemeChangeMessage(WM_SIZE, 0, 0), "size");
}

void placement(HWND window)
{
    const unsigned dpi = dpiOfMonitorNearest(POINT{10, 10});
    CHECK(dpi >= 96 && dpi <= 960, "dpi %u", dpi);
    const Rect placed = placeWindow(window, {10, 10, 1280, 720});
    CHECK(placed == scaledToDpi({10, 10, 1280, 720}, dpi), "placed for another DPI");
    RECT actual{};
    GetWindowRect(window, &actual);
    CHECK(actual.left == placed.x && actual.top == placed.y && actual.right - actual.left == placed.width &&
              actual.bottom - actual.top == placed.height,
          "window at (%ld, %ld) %ld x %ld", actual.left, actual.top, actual.right - actual.left, actual.bottom - actual.top);
}

void comApartment()
{
    {
        ComApartment com;
        CHECK(com.initialised(), "STA");
        // A thread in a single-threaded apartment cannot turn multithreaded.
        CHECK(CoInitializeEx(nullptr, COINIT_MULTITHREADED) == RPC_E_CHANGED_MODE, "not an STA");
    }
    const HRESULT after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CHECK(after == S_OK, "the apartment was not left: 0x%08lx", static_cast<unsigned long>(after));
    if (SUCCEEDED(after))
        CoUninitialize();
}

void consoleKeepsRedirection()
{
    const intptr_t before = _get_osfhandle(_fileno(stdout));
    attachParentConsole();
    CHECK(_get_osfhandle(_fileno(stdout)) == before, "stdout was reopened");
    std::printf("stdout-still-redirected\n");
    std::fflush(stdout);
}

void installerSystem(const std::wstring &self, const std::wstring &scratch)
{
    WindowsInstallerSystem system;
    CHECK(system.inspect(self).state == SignatureState::Absent, "an unsigned program");
    CHECK(system.inspect(scratch + L"\\missing.exe").state != SignatureState::Valid, "a missing file");
    const std::wstring folder = system.systemDirectory();
    CHECK(GetFileAttributesW((folder + L"\\msiexec.exe").c_str()) != INVALID_FILE_ATTRIBUTES, "no msiexec in %ls", folder.c_str());

    // What the plan builds is what CreateProcessW accepts: a copy of this program in a folder
    // with a blank in its name, started with the working directory set, writes its marker.
    const std::wstring dir = scratch + L"\\with space";
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring copy = dir + L"\\installer.exe";
    CHECK(CopyFileW(self.c_str(), copy.c_str(), FALSE), "copy");
    const SignatureCheck pretendSigned{SignatureState::Valid, "CN=Quivo", "Quivo"};
    const LaunchPlan plan = planInstallerStart(pretendSigned, "Quivo", copy, folder);
    CHECK(plan.allowed, "plan");
    const std::wstring marker = dir + L"\\started.txt";
    DeleteFileW(marker.c_str());
    std::string error;
    CHECK(system.spawn(plan.program, plan.commandLine + L" --child", dir, error), "spawn: %s", error.c_str());
    for (int i = 0; i < 100 && GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(100);
    CHECK(GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES, "the started program wrote no marker");
    CHECK(!system.spawn(dir + L"\\absent.exe", L"absent.exe", dir, error) && !error.empty(), "a failed start tells why");
}

void signedInstallers(const std::wstring &signedCopy, const std::wstring &tamperedCopy)
{
    // A copy signed by "CN=Quivo Test, O=Quivo, C=IN" (a test certificate no root vouches for:
    // Windows reports it invalid, Wine does not check roots) and the same copy with one byte of
    // code changed afterwards.
    WindowsInstallerSystem system;
    const SignatureCheck check = system.inspect(signedCopy);
    CHECK(check.state != SignatureState::Absent, "the signature was not found");
    CHECK(check.subject == "CN=Quivo Test, O=Quivo, C=IN", "subject \"%s\"", check.subject.c_str());
    CHECK(check.commonName == "Quivo Test", "common name \"%s\"", check.commonName.c_str());
    CHECK(!planInstallerStart(check, "Quivo", signedCopy, L"C:\\Windows\\system32").allowed, "another publisher's file");

    const SignatureCheck tampered = system.inspect(tamperedCopy);
    CHECK(tampered.state == SignatureState::Invalid, "tampered file: state %d", int(tampered.state));
    CHECK(!planInstallerStart(tampered, "Quivo Test", tamperedCopy, L"C:\\Windows\\system32").allowed, "tampered file");
}

#ifdef QUIVO_TEST_RESOURCES
std::wstring versionString(const std::vector<char> &info, const wchar_t *name)
{
    struct Translation { WORD language, codePage; } *translations = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translations), &size) || !size)
        return L"(no translation)";
    wchar_t query[128];
    std::swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language, translations[0].codePage, name);
    wchar_t *value = nullptr;
    if (!VerQueryValueW(info.data(), query, reinterpret_cast<void **>(&value), &size) || !value)
        return L"(missing)";
    return value;
}

void resources(const std::wstring &self)
{
    HMODULE module = GetModuleHandleW(nullptr);
    CHECK(LoadIconW(module, MAKEINTRESOURCEW(101)), "icon 101");

    // The icon group lists every size Windows asks for (title bar, taskbar, Explorer views).
#pragma pack(push, 2)
    struct GroupEntry { BYTE width, height, colors, reserved; WORD planes, bitCount; DWORD bytes; WORD id; };
    struct GroupHeader { WORD reserved, type, count; };
#pragma pack(pop)
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(101), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON));
    CHECK(group, "icon group 101");
    if (group) {
        const auto *header = static_cast<const GroupHeader *>(LockResource(LoadResource(module, group)));
        const auto *entries = reinterpret_cast<const GroupEntry *>(header + 1);
        std::set<int> sizes;
        for (int i = 0; i < header->count; ++i) {
            sizes.insert(entries[i].width ? entries[i].width : 256);
            CHECK(entries[i].bitCount == 32, "%d-pixel image has %d bits", entries[i].width, entries[i].bitCount);
        }
        CHECK((sizes == std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}), "%zu sizes", sizes.size());
    }

    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(self.c_str(), &ignored));
    CHECK(!info.empty() && GetFileVersionInfoW(self.c_str(), 0, DWORD(info.size()), info.data()), "version resource");
    if (!info.empty()) {
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT size = 0;
        CHECK(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &size) && fixed, "fixed part");
        if (fixed) {
            CHECK(fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0x00000001, "file version");
            CHECK(fixed->dwProductVersionMS == 0x00010000 && fixed->dwProductVersionLS == 0x00000001, "product version");
        }
        struct Field { const wchar_t *name, *expected; };
        const Field fields[] = {
            {L"FileVersion", L"1.0.0+1"},     {L"ProductVersion", L"1.0.0+1"},     {L"ProductName", L"QUIVO"},
            {L"InternalName", L"QUIVO"},      {L"FileDescription", L"QUIVO"},      {L"OriginalFilename", L"QUIVO.exe"},
            {L"CompanyName", L"Quivo"},
        };
        for (const Field &f : fields) {
            const std::wstring value = versionString(info, f.name);
            CHECK(value == f.expected, "%ls is \"%ls\"", f.name, value.c_str());
        }
    }

    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_MANIFEST));
    CHECK(manifest, "manifest resource 1");
    if (manifest) {
        const std::string text(static_cast<const char *>(LockResource(LoadResource(module, manifest))),
                               SizeofResource(module, manifest));
        for (const char *needle : {"level=\"asInvoker\"", "PerMonitorV2", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
            CHECK(text.find(needle) != std::string::npos, "manifest lacks %s", needle);
    }
}
#endif

std::wstring modulePath()
{
    wchar_t buffer[MAX_PATH];
    return std::wstring(buffer, GetModuleFileNameW(nullptr, buffer, MAX_PATH));
}
#endif
} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        std::ofstream("started.txt") << "started\n"; // relative: proves the working directory
        return 0;
    }
#endif
    dpiScaling();
    titleBarDecision();
    spoolerRules();
    argumentQuoting();
#ifdef _WIN32
    wchar_t temp[MAX_PATH];
    const std::wstring scratch = std::wstring(temp, GetTempPathW(MAX_PATH, temp)) + L"quivo-win-tests";
    CreateDirectoryW(scratch.c_str(), nullptr);
    HWND window = makeWindow();
    if (window) {
        registryTheme(window);
        placement(window);
        DestroyWindow(window);
    } else {
        std::printf("SKIP window cases: no window could be created here (error %lu)\n", GetLastError());
        registryTheme(nullptr);
    }
    comApartment();
    consoleKeepsRedirection();
    {
        // The spooler answers for a printer it does not have; nothing is queued.
        const char job[] = "\x1b@Receipt\n";
        const SpoolResult r = sendRawJob(L"Quivo Test No Such Printer", L"Receipt", job, sizeof job - 1);
        CHECK(!r.ok() && r.step == SpoolStep::Open, "step %d error %u", int(r.step), unsigned(r.error));
        const std::string message = spoolMessage("Quivo Test No Such Printer", r);
        CHECK(message.find("Quivo Test No Such Printer") != std::string::npos, "%s", message.c_str());
        std::printf("spooler without that printer: %s\n", message.c_str());
        CHECK(sendRawJob(L"", L"Receipt", job, 1).step == SpoolStep::Name, "an empty name is refused before the spooler");
    }
    installerSystem(modulePath(), scratch);
    if (argc == 4 && std::strcmp(argv[1], "--signed") == 0) {
        const auto wide = [](const char *text) { return std::wstring(text, text + std::strlen(text)); };
        signedInstallers(wide(argv[2]), wide(argv[3]));
    }
#ifdef QUIVO_TEST_RESOURCES
    resources(modulePath());
#endif
#endif
    (void)argc;
    (void)argv;
    std::printf(failures ? "%d failure(s)\n" : "all passed\n", failures);
    return failures ? 1 : 0;
}
