/*
 * Records every shown message in order and answers questions from the front of the script, or with
 * defaultAnswer once it is empty; confirmRisk asks exactly as question does, then marks its record
 * as default-No.
 */
#include "support/scripted_prompter.h"

#include <QStringList>

void ScriptedPrompter::information(const QString& text, const QString& caption) {
    m_shown.append({text, caption, false});
}

bool ScriptedPrompter::question(const QString& text, const QString& caption) {
    m_shown.append({text, caption, true});
    return m_answers.isEmpty() ? defaultAnswer : m_answers.takeFirst();
}

bool ScriptedPrompter::confirmRisk(const QString& text, const QString& caption) {
    const bool answer = question(text, caption);
    m_shown.last().defaultNo = true;
    return answer;
}

QStringList ScriptedPrompter::texts() const {
    QStringList result;
    for (const Shown& s : m_shown) result << s.text;
    return result;
}
