/*
 * Keeps the program's single login state, which starts with nobody logged in.
 */
#include "loginstate.h"

LoginState& CurrentLogin()
{
    static LoginState state;
    return state;
}
