// wisp's command line: wisp [options] [script [arguments...]].
//
// Options come before the script: -h or --help (the usage on standard
// output), --version, "-" (the script is standard input), "--" (the next
// word is the script even if it starts with "-"). Every word after the
// script is the script's own argument, whatever it looks like. Without a
// script the script is read from standard input.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct CommandLine {
    enum Action { RUN, HELP, VERSION, BAD_OPTION };
    Action action = RUN;
    std::string script;  // the path named; "" for standard input
    std::vector<std::string> arguments;
    std::string bad_option;  // the option not understood (BAD_OPTION)
};

CommandLine parse_command_line(int argn, char** argv);

// The usage text: the command line, the options, the exit statuses.
void print_usage(FILE* stream);
