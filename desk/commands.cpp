/*
 * Translates commands to component names and back through a table built from the same macro list
 * as the enum, so each index equals its enumerator's value.
 */
#include "commands.h"

#include <array>

namespace {

constexpr std::array<const char*, kCommandCount> kNames = {
#define ZZ_COMMAND_NAME(name) #name,
    ZZ_DESK_COMMANDS(ZZ_COMMAND_NAME)
#undef ZZ_COMMAND_NAME
};

} // namespace

QString CommandName(Command command)
{
    const int index = static_cast<int>(command);
    return index >= 0 && index < kCommandCount ? QString::fromLatin1(kNames[index]) : QString();
}

std::optional<Command> CommandFromName(const QString& name)
{
    for (int i = 0; i < kCommandCount; ++i) {
        // Case matters: "spnew" finds nothing.
        if (name == QLatin1String(kNames[i]))
            return static_cast<Command>(i);
    }
    return std::nullopt;
}
