/*
 * Each dialog call is recorded first and then answered from the front of the queue for its own
 * kind, so a test queues its answers before it triggers the dialogs. Answers of one kind are used
 * in the order they were queued, while the order between kinds does not matter. When the queue is
 * empty the call adds a gtest failure and returns false, an empty string or nothing, so the code
 * under test runs on instead of waiting for a user.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace quillery::test {

ScriptedDialogs::ScriptedDialogs()
    : m_installed(*this)
{
}

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList texts;
    for (const Message& message : m_messages)
        texts.append(message.text);
    return texts;
}

void ScriptedDialogs::showMessage(MessageKind kind, const QString& caption, const QString& text)
{
    // The empty last field marks a box without a check box; such a message takes no answer from
    // the script.
    m_messages.push_back({kind, caption, text, {}});
}

bool ScriptedDialogs::showMessageWithCheckBox(MessageKind kind, const QString& caption,
                                              const QString& text, const QString& checkBox)
{
    m_messages.push_back({kind, caption, text, checkBox});
    // The message is already recorded here, so messages() lists it even when no answer was
    // scripted.
    if (m_checkBoxes.empty()) {
        ADD_FAILURE() << "unexpected message with a check box: " << text.toStdString();
        return false;
    }
    const bool ticked = m_checkBoxes.front();
    m_checkBoxes.pop_front();
    return ticked;
}

bool ScriptedDialogs::askYesNo(const QString& caption, const QString& text)
{
    m_questions.append(caption + QStringLiteral(": ") + text);
    if (m_yesNo.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool answer = m_yesNo.front();
    m_yesNo.pop_front();
    return answer;
}

// The initial text is ignored: to accept a proposed value, a test must script that value itself.
QString ScriptedDialogs::inputBox(const QString& caption, const QString& prompt, const QString&)
{
    m_prompts.append(caption + QStringLiteral(": ") + prompt);
    if (m_inputs.empty()) {
        ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
        return {};
    }
    QString answer = m_inputs.front();
    m_inputs.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::passwordBox(const QString& caption, const QString& prompt)
{
    m_passwordPrompts.append(caption + QStringLiteral(": ") + prompt);
    if (m_passwords.empty()) {
        ADD_FAILURE() << "unexpected password box: " << prompt.toStdString();
        return std::nullopt;
    }
    // An empty optional in the queue is a scripted Cancel and adds no failure, unlike an empty
    // queue. Both parts are copied out before pop_front() destroys the entry.
    const bool confirmed = m_passwords.front().has_value();
    const QString password = m_passwords.front().value_or(QString());
    m_passwords.pop_front();
    if (!confirmed)
        return std::nullopt;
    return password;
}

std::optional<QString> ScriptedDialogs::chooseFolder(const QString& title)
{
    m_folderTitles.append(title);
    if (m_folders.empty()) {
        ADD_FAILURE() << "unexpected folder picker: " << title.toStdString();
        return std::nullopt;
    }
    const bool confirmed = m_folders.front().has_value();
    const QString folder = m_folders.front().value_or(QString());
    m_folders.pop_front();
    if (!confirmed)
        return std::nullopt;
    return folder;
}

} // namespace quillery::test
