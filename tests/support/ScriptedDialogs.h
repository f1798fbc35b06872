#pragma once

#include "DialogService.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace quillery::test {

// A dialog service that answers from a script and records what was shown.
// It installs itself for its lifetime. A question, a message with a check
// box or an input box without a scripted answer fails the test. The viewer's print dialog has a
// script of its own (ScriptedPrintDialogs).
class ScriptedDialogs final : public DialogService {
public:
    struct Message {
        MessageKind kind;
        QString caption;
        QString text;
        // The caption of the box's check box; empty for a box without one.
        QString checkBox;
    };

    ScriptedDialogs();

    void answerYesNo(bool yes) { m_yesNo.push_back(yes); }
    // Whether the user ticks the check box of a message that has one.
    void answerCheckBox(bool ticked) { m_checkBoxes.push_back(ticked); }
    void answerInput(const QString& text) { m_inputs.push_back(text); }
    // The password box's answer: the text typed and OK, or nothing for Cancel.
    void answerPassword(std::optional<QString> password)
    {
        m_passwords.push_back(std::move(password));
    }
    // The folder picker's answer: a path as the user confirmed it, or nothing
    // for Cancel.
    void answerFolder(std::optional<QString> folder) { m_folders.push_back(std::move(folder)); }

    [[nodiscard]] const std::vector<Message>& messages() const { return m_messages; }
    [[nodiscard]] QStringList messageTexts() const;
    [[nodiscard]] const QStringList& questions() const { return m_questions; }
    [[nodiscard]] const QStringList& prompts() const { return m_prompts; }
    // The password boxes shown, as "caption: prompt", in order.
    [[nodiscard]] const QStringList& passwordPrompts() const { return m_passwordPrompts; }
    // The titles of the folder pickers shown, in order.
    [[nodiscard]] const QStringList& folderTitles() const { return m_folderTitles; }
    // True when every scripted answer was used.
    [[nodiscard]] bool allAnswered() const
    {
        return m_yesNo.empty() && m_checkBoxes.empty() && m_inputs.empty() && m_passwords.empty() &&
               m_folders.empty();
    }

    void showMessage(MessageKind kind, const QString& caption, const QString& text) override;
    bool showMessageWithCheckBox(MessageKind kind, const QString& caption, const QString& text,
                                 const QString& checkBox) override;
    bool askYesNo(const QString& caption, const QString& text) override;
    QString inputBox(const QString& caption, const QString& prompt,
                     const QString& initial) override;
    std::optional<QString> passwordBox(const QString& caption, const QString& prompt) override;
    std::optional<QString> chooseFolder(const QString& title) override;

private:
    ScopedDialogService m_installed;
    std::vector<Message> m_messages;
    QStringList m_questions;
    QStringList m_prompts;
    std::deque<bool> m_yesNo;
    std::deque<bool> m_checkBoxes;
    std::deque<QString> m_inputs;
    QStringList m_passwordPrompts;
    std::deque<std::optional<QString>> m_passwords;
    std::deque<std::optional<QString>> m_folders;
    QStringList m_folderTitles;
};

} // namespace quillery::test
