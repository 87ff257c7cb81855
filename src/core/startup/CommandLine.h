#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The runner's command line: a list of tokens, options and their arguments alike. On this system
// the process receives its arguments already split, so they are taken as tokens directly; a
// command line given as one text is split by CommandLine_NextToken first.

// A token holds at most this many bytes; longer ones are cut.
inline constexpr size_t COMMANDLINE_TOKEN_MAX = 4095;
// The argument list keeps the first this many tokens; later ones are still parsed.
inline constexpr size_t COMMANDLINE_ARGUMENTS_MAX = 100;

// Reads the token that starts at or after position: bytes 0x01-0x20 are skipped, then bytes are
// taken up to the end or, outside double quotes, the next such byte; a double quote toggles the
// quoted state and is dropped. Returns the position after the token; the token is empty when
// nothing is left.
size_t CommandLine_NextToken(size_t position, const char* commandLine, std::string* token);
// Every token of the text, by CommandLine_NextToken; none for a null or blank text.
std::vector<std::string> CommandLine_Split(const char* commandLine);

// Splits the text into tokens and parses them as Runner_ParseArguments does. A null text only
// resets the settings.
void Runner_ParseCommandLine(const char* commandLine);

// Resets every command-line setting, then applies the options among the tokens (exact,
// case-sensitive; an option given twice keeps its last value). Unknown options are skipped with a
// warning line, other stray words silently; -h and --help ask for the usage. An option that takes
// arguments at the end gets empty ones and marks the command line as faulty. Writes
// g_RunnerSettings and g_GameFilePath, and the log files of the consoles (naming one that cannot be
// written).
void Runner_ParseArguments(const std::vector<std::string>& tokens);

// The usage text of --help: the synopsis and every option with its values.
std::string CommandLine_Usage();

// The tokens of the last parse, as parameter_count and parameter_string report them.
const std::vector<std::string>& CommandLine_Arguments();
