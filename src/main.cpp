/*
 * Hands the command line to runClient() and returns its result as exit code.
 */
#include "shell/startup/startupsequence.h"

int main(int argc, char *argv[])
{
    return NYX::runClient(argc, argv);
}
