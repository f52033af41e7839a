/*
 * Restricts new files' modes before the desk starts; its result becomes the exit code.
 */
#include "desk/entry.h"
#include "foundation/paths.h"

int main(int argc, char** argv)
{
    RestrictNewFileModes();
    return RunDesk(argc, argv);
}
