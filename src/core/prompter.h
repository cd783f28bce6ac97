#pragma once

#include <QString>

// Messages and questions, as the windows ask them. The program shows message
// boxes; tests answer from a script and record what was shown.
class Prompter {
public:
    virtual ~Prompter() = default;
    // A notice with an OK button (information icon).
    virtual void information(const QString& text, const QString& caption = QStringLiteral("提示")) = 0;
    // A question with OK and Cancel; true only for OK.
    virtual bool question(const QString& text, const QString& caption = QStringLiteral("提示")) = 0;
    // A question before a step that cannot be undone (replacing a file): Yes
    // and No, with No the default, so a stray Enter changes nothing. True
    // only for Yes.
    virtual bool confirmRisk(const QString& text, const QString& caption = QStringLiteral("提示")) {
        return question(text, caption);
    }
};
