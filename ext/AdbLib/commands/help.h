#pragma once

/// Prints the version and the help text on standard output.
void help();

/// The same for a command line that makes no sense. Gives its status.
int usage();
