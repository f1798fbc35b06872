/*
 * Converts the message once, so what() can return a lasting pointer.
 */
#include "UserError.h"

namespace quillery {

// m_message must stay declared before m_what, which is built from it.
UserError::UserError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toLocal8Bit())
{
}

} // namespace quillery
