/*
 * Shows modal message boxes with Qt, mapping Win32 MB_ style flags to a QMessageBox and the
 * clicked button back to an ID code. AfxMessageBox derives the icon, button set, default button
 * and Escape behaviour from type, then runs the box. CYesNoDialog builds its own QDialog in the
 * constructor and fills in the icon and text in OnInitDialog, which DoModal calls before each run.
 * Both take the window title from the same string resource.
 */
#include "platform/mfc/message_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/mfc/src/modal_private.h"
#include "platform/win32/device_context.h"
#include "platform/win32/resources.h"

namespace {

constexpr UINT kAppTitleId = 57344;

QString AppTitle() { return AfxDisplayText(AfxFindString(kAppTitleId)); }

// A Yes/No box has no way out but its buttons: Escape does nothing there.
class TEatEscape : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true consumes the event, so only an Escape key press is swallowed and every other
    // event passes through.
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    }
};

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int ResultOf(int button)
{
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // Cancel, and any button without a mapping, reports IDCANCEL.
    default: return IDCANCEL;
    }
}

}  // namespace

int AfxMessageBox(const char* text, UINT type, UINT helpId)
{
    EnsureGuiApplication();
    QMessageBox box(IconOf(type), AppTitle(), AfxDisplayText(text ? text : ""));
    box.setTextFormat(Qt::PlainText);
    // The raw type flags and the untranslated text are stored on the box as properties.
    box.setProperty(kAfxBoxTypeProperty, type);
    box.setProperty(kAfxBoxTextProperty, QByteArray(text ? text : ""));
    QList<QMessageBox::StandardButton> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {QMessageBox::Ok, QMessageBox::Cancel}; break;
    case MB_YESNOCANCEL: buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    case MB_YESNO: buttons = {QMessageBox::Yes, QMessageBox::No}; break;
    default: buttons = {QMessageBox::Ok}; break;
    }
    for (QMessageBox::StandardButton button : buttons)
        box.addButton(button);
    // MB_DEFBUTTON2 picks the second button: MB_YESNOCANCEL|MB_DEFBUTTON2 defaults to No. With a
    // lone Ok button it stays on index 0.
    const int defaultIndex = (type & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons[defaultIndex]);
    TEatEscape eatEscape;
    // Yes/No has no Cancel, so Escape is eaten and the title-bar close button hidden, leaving the
    // two buttons as the only exits.
    if ((type & MB_TYPEMASK) == MB_YESNO) {
        box.installEventFilter(&eatEscape);
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    } else {
        box.setEscapeButton(buttons.contains(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // A box closed without a click reports IDCANCEL.
    return clicked ? ResultOf(box.standardButton(clicked)) : IDCANCEL;
}

// Holds the dialog by value together with non-owning pointers to its two labels, which the dialog
// owns as children.
struct CYesNoDialog::TWindow {
    QDialog dialog;
    QLabel* icon;
    QLabel* text;
};

// A severity of 0 selects the stop icon, and any other value selects the question icon.
CYesNoDialog::CYesNoDialog(const char* text, int severity)
    : fWindow(new TWindow), fText(text ? text : ""), fIconId(severity == 0 ? kStopIcon : kQuestionIcon)
{
    QDialog& dialog = fWindow->dialog;
    dialog.setWindowTitle(AppTitle());
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    fWindow->icon = new QLabel(&dialog);
    // Each label is named by its control ID number, so it can be found by that ID.
    fWindow->icon->setObjectName(QString::number(IDC_ICON));
    fWindow->text = new QLabel(&dialog);
    fWindow->text->setObjectName(QString::number(IDC_TEXT));
    fWindow->text->setTextFormat(Qt::PlainText);
    fWindow->text->setWordWrap(true);
    row->addWidget(fWindow->icon);
    row->addWidget(fWindow->text, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, &dialog);
    layout->addWidget(buttons);
    // Yes accepts and No rejects, which DoModal turns into IDOK and IDCANCEL rather than IDYES and
    // IDNO.
    QObject::connect(buttons->button(QDialogButtonBox::Yes), &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(buttons->button(QDialogButtonBox::No), &QPushButton::clicked, &dialog, &QDialog::reject);
}

// Deleting the dialog also destroys the layouts, labels and buttons parented to it.
CYesNoDialog::~CYesNoDialog() { delete fWindow; }

BOOL CYesNoDialog::OnInitDialog()
{
    // The icon resources are the desktop's stop and question pictures here.
    const QStyle::StandardPixmap picture =
        fIconId == kStopIcon ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxQuestion;
    fWindow->icon->setPixmap(fWindow->dialog.style()->standardIcon(picture).pixmap(32, 32));
    fWindow->text->setText(AfxDisplayText(fText));
    return TRUE;
}

int CYesNoDialog::DoModal()
{
    EnsureGuiApplication();
    // Run on every call, so the icon and text are set again before each exec.
    OnInitDialog();
    return fWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
