// A bare Qt window, the yardstick of the program's start-up: the same
// toolkit on the same display, a dialog with the login window's few controls
// and Chinese labels (so the same fonts are looked up), and nothing else (no
// database, no main window). With --empty: an empty window, no text at all.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("bare window"));
    if (app.arguments().contains(QStringLiteral("--empty"))) {
        dialog.show();
        return app.exec();
    }
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("操作员"), new QComboBox(&dialog));
    form->addRow(QStringLiteral("密码"), new QLineEdit(&dialog));
    form->addRow(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog));
    dialog.show();
    return app.exec();
}
