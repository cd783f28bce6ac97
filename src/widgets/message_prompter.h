#pragma once

#include <QPointer>
#include <QWidget>

#include "core/prompter.h"

// Message boxes with an information icon and the given caption; questions
// have OK and Cancel, a risky step's question Yes and No (No the default).
class MessagePrompter final : public Prompter {
public:
    void information(const QString& text, const QString& caption) override;
    bool question(const QString& text, const QString& caption) override;
    bool confirmRisk(const QString& text, const QString& caption) override;
};
