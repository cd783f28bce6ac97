#pragma once

#include <QList>
#include <QString>

#include "core/prompter.h"

// Answers questions from a script and records every message shown.
class ScriptedPrompter final : public Prompter {
public:
    struct Shown {
        QString text;
        QString caption;
        bool isQuestion = false;
        bool defaultNo = false;  // asked with confirmRisk: Enter answers No
    };

    void information(const QString& text, const QString& caption) override;
    bool question(const QString& text, const QString& caption) override;
    bool confirmRisk(const QString& text, const QString& caption) override;

    // Answers for the next questions, in order; when the script is empty a
    // question is answered with defaultAnswer.
    void answer(std::initializer_list<bool> answers) { m_answers.append(answers); }
    bool defaultAnswer = true;

    const QList<Shown>& shown() const { return m_shown; }
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    QString lastCaption() const { return m_shown.isEmpty() ? QString() : m_shown.last().caption; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QList<bool> m_answers;
    QList<Shown> m_shown;
};
