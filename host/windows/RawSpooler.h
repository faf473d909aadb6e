#pragma once
// Raw print jobs through the Windows spooler: ESC/POS bytes handed to a printer by its name,
// past its driver (the "RAW" data type). No Qt here: the rules are tested natively, the
// Windows calls cross-compiled and run under Wine.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quivo::win {

// A Windows printer name: not empty, at most 220 characters (what the spooler keeps), no
// control characters. "\\server\share" names a shared printer and is fine.
bool validPrinterName(std::wstring_view name);

// Where a job stopped (names clear of the Win32 macros StartDoc and StartPage).
enum class SpoolStep { Name, Open, State, BeginJob, BeginPage, Write, Finish, Done };

struct SpoolResult {
    SpoolStep step = SpoolStep::Done; // Done: the job is in the queue
    std::uint32_t error = 0;          // the system's error code where a call failed
    std::uint32_t status = 0;         // the printer's status bits when it was refused for them
    bool ok() const { return step == SpoolStep::Done; }
};

// The spooler queues jobs for a printer that is off and prints them whenever it comes back
// (a drawer that opens an hour later). A printer the spooler knows to be offline, out of
// paper or in error is refused instead: the reason, or nothing when it may take the job.
std::optional<std::string> refusalFor(std::uint32_t attributes, std::uint32_t status);

// What went wrong, in the cashier's words; `printer` in UTF-8.
std::string spoolMessage(std::string_view printer, const SpoolResult &result);

#ifdef _WIN32
// OpenPrinter, the printer's state, StartDocPrinter ("RAW"), WritePrinter of every byte,
// EndDocPrinter. A job that could not be written whole is deleted from the queue.
SpoolResult sendRawJob(const std::wstring &printer, const std::wstring &document, const void *data, std::size_t size);
#endif

} // namespace quivo::win
