/*
 * Runs the first-start dialog that offers a new empty database, an import of the old program's
 * Member.dat, or quitting, and it is also the asker the import reports back to. choose() puts the
 * folder into the text and runs the dialog modally until a button records its choice through
 * chosen(). During an import, progress() builds one window-modal progress dialog on its first call
 * and updates it at every step until importEnded() deletes it. showSummary() then shows the
 * import's comparison in a dialog of its own.
 */
#include "app/TFrmSCQD.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

TFrmSCQD::TFrmSCQD(QWidget* parent) : QDialog(parent), m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("TFrmSCQD"));
    setWindowTitle(QStringLiteral("首次启动"));
    m_text->setObjectName(QStringLiteral("folderText"));
    m_text->setWordWrap(true);
    auto* fresh = new QPushButton(QStringLiteral("新建空数据库"), this);
    fresh->setObjectName(QStringLiteral("newButton"));
    auto* import = new QPushButton(QStringLiteral("导入旧程序的 Member.dat…"), this);
    import->setObjectName(QStringLiteral("importButton"));
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("quitButton"));
    // Each button stores its choice through chosen(), which accepts the dialog so that exec() in
    // choose() returns.
    connect(fresh, &QPushButton::clicked, this, [this] { chosen(FirstStartChoice::NewDatabase); });
    connect(import, &QPushButton::clicked, this, [this] { chosen(FirstStartChoice::ImportOld); });
    connect(quit, &QPushButton::clicked, this, [this] { chosen(FirstStartChoice::Quit); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fresh);
    buttons->addWidget(import);
    buttons->addStretch();
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    // Enter picks the new empty database.
    fresh->setDefault(true);
    setMinimumWidth(480);
}

TFrmSCQD::~TFrmSCQD() = default;

void TFrmSCQD::chosen(FirstStartChoice choice) {
    m_choice = choice;
    accept();
}

FirstStartChoice TFrmSCQD::choose(const QString& folder) {
    m_text->setText(QStringLiteral("数据文件夹 %1 还不存在。\n"
                                   "要在这里新建一个空数据库，还是把旧程序的 Member.dat 导入进来？")
                        .arg(folder));
    // Reset before each exec(): closing the window or pressing Escape rejects without calling
    // chosen(), so Quit is reported, and a choice from an earlier round is not carried over.
    m_choice = FirstStartChoice::Quit;
    exec();
    return m_choice;
}

QString TFrmSCQD::oldFile() {
    // The file dialog returns an empty string when it is cancelled.
    return QFileDialog::getOpenFileName(this, QStringLiteral("选择旧程序的 Member.dat"), QDir::homePath(),
                                        QStringLiteral("旧程序的数据库 (*.dat *.mdb);;所有文件 (*)"));
}

bool TFrmSCQD::progress(const ImportStep& step) {
    // Built on the first step and kept until importEnded(), so every step of one import updates
    // the same window.
    if (!m_progress) {
        m_progress = new QProgressDialog(this);
        m_progress->setObjectName(QStringLiteral("importProgress"));
        m_progress->setWindowTitle(QStringLiteral("导入旧数据"));
        m_progress->setCancelButtonText(QStringLiteral("取消"));
        m_progress->setWindowModality(Qt::WindowModal);
        // A minimum duration of 0 shows the dialog at once instead of after the default delay.
        m_progress->setMinimumDuration(0);
        m_progress->setMinimumWidth(420);
    }
    // The bar counts rows; a shop with millions of sales exceeds an int.
    const qint64 scale = std::max<qint64>(1, step.total / 1000000 + 1);
    m_progress->setMaximum(int(std::max<qint64>(1, step.total / scale)));
    m_progress->setLabelText(QStringLiteral("正在导入 %1（%2 / %3 行）").arg(step.table).arg(step.done).arg(step.total));
    m_progress->setValue(int(step.done / scale));
    // Lets the bar repaint and a click on 取消 register between steps. Returning false tells the
    // caller to stop the import.
    QApplication::processEvents();
    return !m_progress->wasCanceled();
}

void TFrmSCQD::importEnded() {
    // Deleting a null pointer does nothing, and the next import builds a fresh dialog.
    delete m_progress;
    m_progress = nullptr;
}

// The comparison has a line for every table and sum: too long for a message
// box, so it is shown in a field of its own that scrolls.
void TFrmSCQD::showSummary(const QString& summary) {
    // The dialog lives on the stack and owns its children, so all of them go when the method
    // returns.
    QDialog shown(this);
    shown.setObjectName(QStringLiteral("importSummary"));
    shown.setWindowTitle(QStringLiteral("导入完成"));
    auto* heading = new QLabel(QStringLiteral("旧程序的数据已全部导入，各表的行数与金额和旧文件相同："), &shown);
    auto* text = new QPlainTextEdit(summary, &shown);
    text->setObjectName(QStringLiteral("summaryText"));
    text->setReadOnly(true);
    // No wrapping and a fixed-width font keep every summary line as written, with characters in
    // even columns.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    heading->setBuddy(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &shown);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    connect(buttons, &QDialogButtonBox::accepted, &shown, &QDialog::accept);
    auto* layout = new QVBoxLayout(&shown);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addWidget(buttons);
    shown.resize(640, 480);
    shown.exec();
}
