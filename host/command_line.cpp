// Reading wisp's command line, and the usage text.
#include "command_line.h"

#include "plinth.h"

// Options are read until the first word that is not one; that word is the script and every later
// word is an argument. For wisp -- -x a the script is -x with the argument a; for wisp a.vbs -h,
// -h is the script's argument.
CommandLine parse_command_line(int argn, char** argv) {
    CommandLine cl;
    int i = 1;
    for (; i < argn; ++i) {
        const std::string word = argv[i];
        // Help and version end the reading at once; later words are ignored.
        if (word == "-h" || word == "--help") {
            cl.action = CommandLine::HELP;
            return cl;
        }
        if (word == "--version") {
            cl.action = CommandLine::VERSION;
            return cl;
        }
        if (word == "-") {
            ++i;
            break;
        }
        if (word == "--") {
            // A -- with nothing after it leaves the script empty, so it is read from standard
            // input.
            if (++i < argn) cl.script = argv[i++];
            break;
        }
        // Any other word starting with - is refused; a lone - was taken above.
        if (word.size() > 1 && word[0] == '-') {
            cl.action = CommandLine::BAD_OPTION;
            cl.bad_option = word;
            return cl;
        }
        cl.script = word;
        // Moves past the script, since break skips the loop's own increment.
        ++i;
        break;
    }
    for (; i < argn; ++i) cl.arguments.push_back(argv[i]);
    return cl;
}

void print_usage(FILE* stream) {
    console_write(stream,
                  L"Usage: wisp [options] [script [arguments...]]\n"
                  L"Runs a script written in UTF-8. Without a script, or with -, the script is\n"
                  L"read from standard input.\n"
                  L"\n"
                  L"Options:\n"
                  L"  -h, --help   show this text and exit\n"
                  L"  --version    show the version and exit\n"
                  L"  -            read the script from standard input\n"
                  L"  --           the next word is the script, even if it starts with -\n"
                  L"\n"
                  L"The words after the script are its arguments (WScript.Arguments); words of\n"
                  L"the form /name:value or /name are also named arguments.\n"
                  L"\n"
                  L"Exit status: 0 when the script ran to its end (or the status it gave to\n"
                  L"WScript.Quit), 1 when it stopped on an unhandled error, 255 when wisp could\n"
                  L"not read or run the script.\n");
}
