/*
 * Builds the member editing widget (a card group above two tabs) and converts its fields to and
 * from MemberDetails and CardFields, together with a photo label and a dialog for choosing an
 * introducer. The constructor builds every widget and then runs cardKindChosen, which shows or
 * hides the stored-value and count-card fields and fills the scheme list. Callers pass in levels
 * with setLevels and schemes with setSchemes, and each call reruns the matching handler so the
 * rate and description labels stay in step. In Modify mode the card number, kind, scheme and
 * amount are locked, and setFixedScheme shows the stored scheme. The introducer field and its
 * picker exist only in Add mode.
 */
#include "members/member_form.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/formatting.h"
#include "core/prompter.h"
#include "members/Tfm_ShowPic.h"
#include "members/member_ops.h"
#include "widgets/data_grid.h"
#include "widgets/date_field.h"
#include "widgets/field_keys.h"

namespace {

// A combo box holding the given items; the scheme and level boxes start with an empty list and are
// filled later by setSchemes and setLevels.
QComboBox* fixedList(const QString& objectName, const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->addItems(items);
    return box;
}

// Date fields are Required unless told otherwise; only the birth date is built as Optional.
DateField* dateEdit(const QString& objectName, QWidget* parent,
                    DateField::Kind kind = DateField::Kind::Required) {
    auto* edit = new DateField(objectName, parent, kind);
    edit->setMinimumWidth(120);
    return edit;
}

}  // namespace

PhotoBox::PhotoBox(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("photoBox"));
    setAccessibleName(QStringLiteral("会员照片"));
    setToolTip(QStringLiteral("双击显示大图"));
    setFixedSize(150, 180);
    setFrameShape(QFrame::StyledPanel);
    setAlignment(Qt::AlignCenter);
}

// The bytes are kept as given even when they fail to decode, so photo() still returns them while
// the label shows nothing. The image is scaled to fit the box less 4 pixels on each axis: the
// 150×180 box gives at most 146×176, keeping the aspect ratio.
void PhotoBox::setPhoto(const QByteArray& jpeg) {
    m_photo = jpeg;
    QImage image;
    if (jpeg.isEmpty() || !image.loadFromData(jpeg)) {
        clear();
        return;
    }
    setPixmap(QPixmap::fromImage(
        image.scaled(size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Emits only when bytes are held, so double-clicking an empty box never opens the viewer.
void PhotoBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    if (!m_photo.isEmpty()) emit doubleClicked();
}

// buildDetailsTab reads m_mode, which is already set by the initializer list. The card group must
// exist before cardKindChosen runs, because that method uses m_storedValueOnly and m_schemeLabel.
MemberForm::MemberForm(AppContext& ctx, Mode mode, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_mode(mode) {
    setObjectName(QStringLiteral("memberForm"));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("memberTabs"));
    tabs->addTab(buildDetailsTab(), QStringLiteral("详细信息（可选）"));
    tabs->addTab(buildExtraTab(), QStringLiteral("辅助信息"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildCardGroup());
    layout->addWidget(tabs);
    // Runs after buildCardGroup has set the tab order of the card fields, so Enter follows the
    // same chain as Tab.
    EnterChain::followTabOrder(this);
    // The kind box starts at index 0 (discount), so this hides the stored-value-only widgets and
    // fills the scheme list, which stays empty until setSchemes is called.
    cardKindChosen();
}

QWidget* MemberForm::buildCardGroup() {
    auto* group = new QGroupBox(QStringLiteral("会员信息（必填）"), this);
    group->setObjectName(QStringLiteral("memberGroup"));
    m_cardNo = MakeEdit(QStringLiteral("cardNo"), group);
    m_name = MakeEdit(QStringLiteral("memberName"), group);
    // The item positions 0..2 are the CardKind values 0..2 that cardKind() and setCardKind convert
    // by index, so the order of these items must match the enum.
    m_cardKind = fixedList(
        QStringLiteral("cardKind"),
        {QStringLiteral("1:折扣卡"), QStringLiteral("2:储值卡"), QStringLiteral("3:计次卡")}, group);
    m_password = MakeEdit(QStringLiteral("password"), group);
    m_passwordAgain = MakeEdit(QStringLiteral("passwordAgain"), group);
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordAgain->setEchoMode(QLineEdit::Password);
    m_scheme = fixedList(QStringLiteral("scheme"), {}, group);
    m_schemeDescription = new QLabel(group);
    m_schemeDescription->setObjectName(QStringLiteral("schemeDescription"));
    m_schemeDescription->setStyleSheet(QStringLiteral("color: #0050a0;"));
    m_amount = MakeEdit(QStringLiteral("amount"), group);
    MakeAmountEdit(m_amount);
    m_amount->setText(QStringLiteral("0"));
    m_level = fixedList(QStringLiteral("level"), {}, group);
    m_levelRate = new QLabel(group);
    m_levelRate->setObjectName(QStringLiteral("levelRate"));
    m_levelRate->setStyleSheet(QStringLiteral("color: #0050a0;"));
    m_points = MakeEdit(QStringLiteral("points"), group);
    MakeNumeric(m_points, 0, 12);
    m_points->setText(QStringLiteral("0"));
    m_state = fixedList(QStringLiteral("state"), {QStringLiteral("可用"), QStringLiteral("不可用")}, group);
    m_remark = MakeEdit(QStringLiteral("remark"), group);
    m_autoUpgrade = new QCheckBox(QStringLiteral("此卡根据积分自动升级"), group);
    m_autoUpgrade->setObjectName(QStringLiteral("autoUpgrade"));
    m_hasExpiry = new QCheckBox(QStringLiteral("此卡会员有效期到"), group);
    m_hasExpiry->setObjectName(QStringLiteral("hasExpiry"));
    m_expiry = dateEdit(QStringLiteral("expiry"), group);
    m_expiry->setAccessibleName(QStringLiteral("此卡会员有效期到"));
    // Stays disabled until the expiry box is ticked; the toggled connection below keeps the two in
    // step.
    m_expiry->setEnabled(false);

    auto* passwordLabel = BuddyLabel(QStringLiteral("会员密码："), m_password, group);
    auto* againLabel = BuddyLabel(QStringLiteral("确认密码："), m_passwordAgain, group);
    m_schemeLabel = BuddyLabel(QStringLiteral("优惠方式："), m_scheme, group);
    m_schemeLabel->setObjectName(QStringLiteral("schemeLabel"));
    auto* amountLabel = BuddyLabel(QStringLiteral("储值金额："), m_amount, group);
    // These widgets only apply to stored-value and count cards; cardKindChosen shows or hides them
    // all together.
    m_storedValueOnly = {passwordLabel, m_password,          againLabel,  m_passwordAgain, m_schemeLabel,
                         m_scheme,      m_schemeDescription, amountLabel, m_amount};

    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(10);
    int row = 0;
    // Puts the label in column c and the field in column c+1. Each row holds two pairs, in columns
    // 0–1 and 2–3, and the second pair's row++ moves to the next row.
    auto addPair = [&](int r, int c, QLabel* label, QWidget* field) {
        grid->addWidget(label, r, c);
        grid->addWidget(field, r, c + 1);
    };
    addPair(row, 0, BuddyLabel(QStringLiteral("会员卡号："), m_cardNo, group), m_cardNo);
    addPair(row++, 2, BuddyLabel(QStringLiteral("会员姓名："), m_name, group), m_name);
    addPair(row, 0, BuddyLabel(QStringLiteral("会员卡类型："), m_cardKind, group), m_cardKind);
    addPair(row++, 2, BuddyLabel(QStringLiteral("当前状态："), m_state, group), m_state);
    auto* levelBox = new QHBoxLayout;
    levelBox->setContentsMargins(0, 0, 0, 0);
    levelBox->addWidget(m_level, 1);
    levelBox->addWidget(m_levelRate);
    // The level row uses a nested layout so the rate text sits right after the combo in column 1.
    grid->addWidget(BuddyLabel(QStringLiteral("卡的级别："), m_level, group), row, 0);
    grid->addLayout(levelBox, row, 1);
    addPair(row++, 2, BuddyLabel(QStringLiteral("会员积分："), m_points, group), m_points);
    addPair(row, 0, passwordLabel, m_password);
    addPair(row++, 2, againLabel, m_passwordAgain);
    addPair(row, 0, m_schemeLabel, m_scheme);
    grid->addWidget(m_schemeDescription, row++, 2, 1, 2);
    addPair(row++, 0, amountLabel, m_amount);
    auto* remarkLabel = BuddyLabel(QStringLiteral("备        注："), m_remark, group);
    grid->addWidget(remarkLabel, row, 0);
    grid->addWidget(m_remark, row++, 1, 1, 3);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_autoUpgrade);
    checks->addSpacing(20);
    checks->addWidget(m_hasExpiry);
    checks->addWidget(m_expiry);
    checks->addStretch();
    grid->addLayout(checks, row++, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // Tab and Enter follow the rows as they are laid out.
    const QList<QWidget*> order{m_cardNo, m_name,        m_cardKind,      m_state,  m_level,
                                m_points, m_password,    m_passwordAgain, m_scheme, m_amount,
                                m_remark, m_autoUpgrade, m_hasExpiry,     m_expiry};
    // Chains each widget to the next one in the list, which gives the same order as the rows of
    // the grid.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    connect(m_cardKind, &QComboBox::currentIndexChanged, this, &MemberForm::cardKindChosen);
    connect(m_scheme, &QComboBox::currentIndexChanged, this, &MemberForm::schemeChosen);
    connect(m_level, &QComboBox::currentIndexChanged, this, &MemberForm::levelChosen);
    connect(m_hasExpiry, &QCheckBox::toggled, m_expiry, &DateField::setEnabled);
    // These fields define the card, so a change keeps them. The scheme text comes from
    // setFixedScheme rather than from the scheme list.
    if (m_mode == Mode::Modify) {
        MakeReadOnly(m_cardNo);
        m_cardKind->setEnabled(false);
        m_scheme->setEnabled(false);
        MakeReadOnly(m_amount);
    }
    return group;
}

QWidget* MemberForm::buildDetailsTab() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("detailsTab"));
    m_sex = fixedList(QStringLiteral("sex"), {QStringLiteral("男"), QStringLiteral("女")}, tab);
    m_mobile = MakeEdit(QStringLiteral("mobile"), tab);
    m_idType = fixedList(QStringLiteral("idType"),
                         {QStringLiteral("身份证"), QStringLiteral("学生证"), QStringLiteral("军人证"),
                          QStringLiteral("其他证件")},
                         tab);
    m_birthDate = dateEdit(QStringLiteral("birthDate"), tab, DateField::Kind::Optional);
    m_birthDate->setEmptyCalendarPage(QDate::currentDate().addYears(-30));
    m_phone = MakeEdit(QStringLiteral("phone"), tab);
    m_idNumber = MakeEdit(QStringLiteral("idNumber"), tab);
    m_occupation = MakeEdit(QStringLiteral("occupation"), tab);
    m_email = MakeEdit(QStringLiteral("email"), tab);
    m_address = MakeEdit(QStringLiteral("address"), tab);
    m_other = MakeEdit(QStringLiteral("otherInfo"), tab);
    m_joinDate = dateEdit(QStringLiteral("joinDate"), tab);

    auto* grid = new QGridLayout(tab);
    // Eleven fields laid out three per row: row = index / 3 and label column = (index % 3) * 2.
    // For example, the join date at index 10 lands in row 3, columns 0 and 1.
    const std::pair<QString, QWidget*> fields[] = {
        {QStringLiteral("会员性别："), m_sex},        {QStringLiteral("移动电话："), m_mobile},
        {QStringLiteral("证件类型："), m_idType},     {QStringLiteral("出生日期："), m_birthDate},
        {QStringLiteral("固定电话："), m_phone},      {QStringLiteral("证件号码："), m_idNumber},
        {QStringLiteral("单位职业："), m_occupation}, {QStringLiteral("电子邮件："), m_email},
        {QStringLiteral("联系地址："), m_address},    {QStringLiteral("其他信息："), m_other},
        {QStringLiteral("加入日期："), m_joinDate},
    };
    int index = 0;
    for (const auto& [caption, field] : fields) {
        grid->addWidget(BuddyLabel(caption, field, tab), index / 3, (index % 3) * 2);
        grid->addWidget(field, index / 3, (index % 3) * 2 + 1);
        ++index;
    }
    // In Modify mode m_introducer stays null, which is why introducer() and setIntroducer check
    // it.
    if (m_mode == Mode::Add) {
        m_introducer = MakeEdit(QStringLiteral("introducer"), tab);
        m_introducer->setMinimumWidth(90);
        m_findIntroducer = new QPushButton(QStringLiteral("查找"), tab);
        m_findIntroducer->setObjectName(QStringLiteral("findIntroducer"));
        m_findIntroducer->setAutoDefault(false);
        auto* box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(m_introducer, 1);
        box->addWidget(m_findIntroducer);
        // Row 3 holds only the join date, so the introducer takes the free label and field columns
        // 4 and 5 of that row.
        grid->addWidget(BuddyLabel(QStringLiteral("介绍人："), m_introducer, tab), 3, 4);
        grid->addLayout(box, 3, 5);
        connect(m_findIntroducer, &QPushButton::clicked, this, &MemberForm::pickIntroducer);
    }
    for (int c : {1, 3, 5}) grid->setColumnStretch(c, 1);
    // Stretching the empty row 4 keeps the field rows packed at the top of the tab.
    grid->setRowStretch(4, 1);
    return tab;
}

QWidget* MemberForm::buildExtraTab() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("extraTab"));
    m_idCardNo = MakeEdit(QStringLiteral("idCardNo"), tab);
    m_photo = new PhotoBox(tab);
    auto* load = new QPushButton(QStringLiteral("载入照片"), tab);
    load->setObjectName(QStringLiteral("loadPhoto"));
    auto* clear = new QPushButton(QStringLiteral("清除照片"), tab);
    clear->setObjectName(QStringLiteral("clearPhoto"));
    // With autoDefault off, these buttons do not become the default button that Enter would press
    // when the form sits inside a dialog.
    for (QPushButton* b : {load, clear}) b->setAutoDefault(false);
    connect(load, &QPushButton::clicked, this, &MemberForm::choosePhotoFile);
    // Passing empty bytes clears the label and makes photo() return empty, so the saved member has
    // no photo.
    connect(clear, &QPushButton::clicked, this, [this] { m_photo->setPhoto({}); });
    connect(m_photo, &PhotoBox::doubleClicked, this, &MemberForm::showPhoto);

    auto* grid = new QGridLayout(tab);
    grid->addWidget(BuddyLabel(QStringLiteral("ID卡卡内号："), m_idCardNo, tab), 0, 0);
    grid->addWidget(m_idCardNo, 0, 1);
    auto* photoLabel = new QLabel(QStringLiteral("会员照片："), tab);
    grid->addWidget(photoLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_photo, 1, 1, 3, 1, Qt::AlignLeft);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(load);
    buttons->addWidget(clear);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 2, 3, 1);
    grid->setColumnStretch(3, 1);
    return tab;
}

// Selects the first level, or none when the list is empty. levelChosen is called directly so the
// rate label is right even when the index did not change and no signal fired.
void MemberForm::setLevels(const QList<LevelOption>& levels) {
    m_levels = levels;
    m_level->clear();
    for (const LevelOption& level : levels) m_level->addItem(level.name);
    m_level->setCurrentIndex(levels.isEmpty() ? -1 : 0);
    levelChosen();
}

// Rebuilds the scheme list for the kind now chosen, from the new full list.
void MemberForm::setSchemes(const QList<SchemeOption>& schemes) {
    m_schemes = schemes;
    cardKindChosen();
}

// Used when the scheme cannot change. Clearing m_schemes means schemeChosen could never find a
// match. Signals are blocked so that schemeChosen does not run while the box is refilled and blank
// out the description set below. An empty name leaves the box with no item.
void MemberForm::setFixedScheme(const QString& name, const QString& description) {
    m_schemes.clear();
    m_scheme->blockSignals(true);
    m_scheme->clear();
    if (!name.isEmpty()) m_scheme->addItem(name);
    m_scheme->blockSignals(false);
    m_schemeDescription->setText(description);
}

// With no selection the index is -1, which is clamped to 0 and read as a discount card.
CardKind MemberForm::cardKind() const {
    return CardKind(qMax(0, m_cardKind->currentIndex()));
}

void MemberForm::setCardKind(CardKind kind) {
    m_cardKind->setCurrentIndex(int(kind));
}

// Visibility and the caption ("计次模式" for count cards, "优惠方式" otherwise) apply in both modes. Only
// Add mode refills the list, so a fixed scheme shown in Modify mode is kept.
void MemberForm::cardKindChosen() {
    const CardKind kind = cardKind();
    for (QWidget* w : m_storedValueOnly) w->setVisible(kind != CardKind::Discount);
    const QString schemeCaption =
        kind == CardKind::Count ? QStringLiteral("计次模式") : QStringLiteral("优惠方式");
    m_schemeLabel->setText(schemeCaption + QStringLiteral("："));
    m_scheme->setAccessibleName(schemeCaption);
    if (m_mode == Mode::Modify) return;
    // Signals stay blocked during the refill so that schemeChosen runs once at the end instead of
    // once per item added.
    m_scheme->blockSignals(true);
    m_scheme->clear();
    for (const SchemeOption& scheme : SchemesFor(m_schemes, kind)) m_scheme->addItem(scheme.name);
    m_scheme->setCurrentIndex(m_scheme->count() > 0 ? 0 : -1);
    m_scheme->blockSignals(false);
    schemeChosen();
}

// Matches the shown name against the full scheme list. With no match the description is empty; if
// two schemes share a name, the last one found sets the text.
void MemberForm::schemeChosen() {
    QString description;
    for (const SchemeOption& scheme : m_schemes)
        if (scheme.name == m_scheme->currentText()) description = SchemeDescription(scheme);
    m_schemeDescription->setText(description);
}

void MemberForm::levelChosen() {
    const int index = m_level->currentIndex();
    // The bounds check covers index -1 (no levels) and a combo that holds more items than
    // m_levels.
    m_levelRate->setText(index >= 0 && index < m_levels.size() ? LevelRateText(m_levels[index].rate)
                                                               : QString());
}

// The stored level name is trimmed before lookup. An unknown name falls back to the first level,
// so a member whose level is gone still shows one.
void MemberForm::selectLevel(const QString& name) {
    const int index = m_level->findText(name.trimmed());
    m_level->setCurrentIndex(index >= 0 ? index : (m_level->count() > 0 ? 0 : -1));
    levelChosen();
}

QString MemberForm::levelRateText() const {
    return m_levelRate->text();
}

QString MemberForm::cardNo() const {
    return m_cardNo->text();
}
void MemberForm::setCardNo(const QString& cardNo) {
    m_cardNo->setText(cardNo);
}
QString MemberForm::scheme() const {
    return m_scheme->currentText();
}
QString MemberForm::schemeDescription() const {
    return m_schemeDescription->text();
}
QString MemberForm::amountText() const {
    return m_amount->text();
}
void MemberForm::setAmountText(const QString& text) {
    m_amount->setText(text);
}
QString MemberForm::introducer() const {
    return m_introducer ? m_introducer->text() : QString();
}
void MemberForm::setIntroducer(const QString& cardNo) {
    if (m_introducer) m_introducer->setText(cardNo);
}

Outcome MemberForm::checkDates() const {
    // The expiry field is only checked when its box is ticked; otherwise a disabled field with any
    // content would not block the save.
    if (m_hasExpiry->isChecked()) return CheckDates({m_birthDate, m_joinDate, m_expiry});
    return CheckDates({m_birthDate, m_joinDate});
}

MemberDetails MemberForm::details() const {
    MemberDetails d;
    d.name = m_name->text();
    d.sex = m_sex->currentText();
    d.birthDate = m_birthDate->date();
    d.occupation = m_occupation->text();
    d.mobile = m_mobile->text();
    d.phone = m_phone->text();
    d.email = m_email->text();
    d.idType = m_idType->currentText();
    d.idNumber = m_idNumber->text();
    d.address = m_address->text();
    d.other = m_other->text();
    d.joinDate = m_joinDate->date();
    d.idCardNo = m_idCardNo->text();
    d.photo = m_photo->photo();
    return d;
}

void MemberForm::setDetails(const MemberDetails& d) {
    m_name->setText(d.name);
    // Any stored sex other than "女" is shown as the first item, "男".
    m_sex->setCurrentIndex(d.sex == QStringLiteral("女") ? 1 : 0);
    m_birthDate->setDate(d.birthDate);
    m_occupation->setText(d.occupation);
    m_mobile->setText(d.mobile);
    m_phone->setText(d.phone);
    m_email->setText(d.email);
    const int idType = m_idType->findText(d.idType);
    // An id type that is not in the fixed list shows as the first item, "身份证".
    m_idType->setCurrentIndex(idType >= 0 ? idType : 0);
    m_idNumber->setText(d.idNumber);
    m_address->setText(d.address);
    m_other->setText(d.other);
    // An invalid stored join date leaves the field as it is instead of clearing it.
    if (d.joinDate.isValid()) m_joinDate->setDate(d.joinDate);
    m_idCardNo->setText(d.idCardNo);
    m_photo->setPhoto(d.photo);
}

CardFields MemberForm::cardFields() const {
    CardFields c;
    c.level = m_level->currentText();
    // Points that do not parse become 0.
    c.points = ParseNumber(m_points->text()).value_or(0.0);
    // Index 1 is "不可用"; every other index, including none, counts as usable.
    c.usable = m_state->currentIndex() != 1;
    c.remark = m_remark->text();
    c.autoUpgrade = m_autoUpgrade->isChecked();
    c.hasExpiry = m_hasExpiry->isChecked();
    c.expiry = m_expiry->date();
    // A discount card carries empty passwords even when the hidden fields still hold text typed
    // before the kind was switched.
    if (cardKind() != CardKind::Discount) {
        c.password = m_password->text();
        c.passwordAgain = m_passwordAgain->text();
    }
    return c;
}

void MemberForm::setCardFields(const CardFields& c) {
    selectLevel(c.level);
    m_points->setText(FormatNumber(c.points));
    m_state->setCurrentIndex(c.usable ? 0 : 1);
    m_remark->setText(c.remark);
    m_autoUpgrade->setChecked(c.autoUpgrade);
    m_hasExpiry->setChecked(c.hasExpiry);
    // The expiry field keeps its current date unless the card has an expiry with a valid date.
    if (c.hasExpiry && c.expiry.isValid()) m_expiry->setDate(c.expiry);
    m_password->setText(c.password);
    m_passwordAgain->setText(c.passwordAgain);
}

// Any readable image is re-encoded in memory as JPEG at quality 90. It returns false, and leaves
// the current photo unchanged, when the file does not load or the encoding fails.
bool MemberForm::loadPhotoFile(const QString& path) {
    QImage image(path);
    if (image.isNull()) return false;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 90)) return false;
    m_photo->setPhoto(jpeg);
    return true;
}

void MemberForm::choosePhotoFile() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("载入照片"), QString(),
                                                      QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp)"));
    // A cancelled dialog returns an empty path and does nothing; only a file that was chosen but
    // could not be read brings up the message.
    if (!path.isEmpty() && !loadPhotoFile(path))
        m_ctx.prompter.information(QStringLiteral("无法读取这个图片文件！"), QStringLiteral("错误"));
}

void MemberForm::showPhoto() {
    // Shows the bytes held by the photo box in a modal viewer; it only opens after a double-click,
    // which needs a non-empty photo.
    Tfm_ShowPic viewer(m_photo->photo(), this);
    viewer.exec();
}

// Only connected in Add mode, so m_introducer exists here. An empty choice leaves the field as it
// was.
void MemberForm::pickIntroducer() {
    IntroducerPicker picker(m_ctx, this);
    if (picker.exec() == QDialog::Accepted && !picker.chosenCardNo().isEmpty())
        m_introducer->setText(picker.chosenCardNo());
}

// Return or Enter in the search field runs a search through the event filter. Double-clicking or
// activating a grid row, or pressing 确定, picks that row's card number.
IntroducerPicker::IntroducerPicker(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("IntroducerPicker"));
    setWindowTitle(QStringLiteral("介绍人"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_search = MakeEdit(QStringLiteral("introducerSearch"), this);
    m_search->installEventFilter(this);
    auto* find = new QPushButton(QStringLiteral("查询"), this);
    find->setObjectName(QStringLiteral("searchButton"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    for (QPushButton* b : {find, ok, close}) b->setAutoDefault(false);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("introducerGrid"));
    m_grid->setAccessibleName(QStringLiteral("会员列表"));
    m_grid->setColumns({GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号"), 100),
                        GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名"), 90),
                        GridColumn(QStringLiteral("klxmc"), QStringLiteral("会员卡等级"), 80),
                        GridColumn(QStringLiteral("kmc"), QStringLiteral("优惠方式"), 90),
                        GridColumn(QStringLiteral("yddh"), QStringLiteral("联系电话"), 110)});
    connect(find, &QPushButton::clicked, this, &IntroducerPicker::search);
    connect(ok, &QPushButton::clicked, this, &IntroducerPicker::choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &DataGrid::activated, this, &IntroducerPicker::choose);

    auto* top = new QHBoxLayout;
    top->addWidget(BuddyLabel(QStringLiteral("请输入会员编号或姓名"), m_search, this));
    top->addWidget(m_search, 1);
    top->addWidget(find);
    top->addWidget(ok);
    top->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(560, 360);
    search();  // every member, a page at a time as the operator scrolls
}

// Return and Enter in the search field start a search and are consumed, so the dialog's own key
// handling never sees them. Every other event goes to QDialog.
bool IntroducerPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void IntroducerPicker::search() {
    const QString text = m_search->text();
    // The grid gets a function that builds the MemberPages for the search text, so it can fetch
    // pages again as the operator scrolls.
    m_grid->reloadPages([this, &text] { return MemberPages(m_ctx.db, text); });
}

// With no row selected the dialog stays open. The card number is trimmed before it is kept for
// chosenCardNo.
void IntroducerPicker::choose() {
    const int row = m_grid->currentRow();
    if (row < 0) return;
    m_chosen = m_grid->value(row, QStringLiteral("hykh")).toString().trimmed();
    accept();
}
