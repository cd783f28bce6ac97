/*
 * Shows each prompt as a modal message box over the active window and blocks until the operator
 * answers.
 */
#include "widgets/message_prompter.h"

#include <QApplication>
#include <QMessageBox>

void MessagePrompter::information(const QString& text, const QString& caption) {
    QMessageBox::information(QApplication::activeWindow(), caption, text, QMessageBox::Ok);
}

bool MessagePrompter::question(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    // OK is the default button, so Enter agrees.
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

bool MessagePrompter::confirmRisk(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // No is the default button, so Enter alone never takes the risky step.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
