#pragma once

#include "UserError.h"

#include <string>

namespace quillery::test {

// The message of the UserError that `action` throws, or "(no error)".
template <class Action> std::string errorOf(Action action)
{
    try {
        action();
    } catch (const UserError& error) {
        return error.message().toStdString();
    }
    return "(no error)";
}

} // namespace quillery::test
