/*
 * Hands the command line to app_lib::run, which never returns here.
 */
#include "lib.hpp"

int main(int argc, char** argv) { app_lib::run(argc, argv); }
