#pragma once

#include <QLineEdit>
#include <QPalette>

// A field that shows a value the dialog was given: read-only, skipped by the
// focus chain and drawn on the window's background so it does not invite typing.
inline QLineEdit* ReadOnlyField(const QString& name, const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
    return edit;
}
