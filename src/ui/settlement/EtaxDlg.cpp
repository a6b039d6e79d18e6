/*
 * Edits the four filer values that the book keeps for e-Tax and previews how the header's name and
 * telephone boxes split. The constructor fills the fields from the book, Edit runs the dialog
 * modally, and OK leads to OkBtnClick, which checks all four fields before it writes the first. A
 * field that fails gets a message and the focus, and the dialog stays open with the book
 * untouched. Empty fields pass the checks and are stored empty.
 */
#include "settlement/EtaxDlg.h"

#include "edit/FormEntry.h"
#include "filing/FilerData.h"
#include "filing/TaxOffices.h"
#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "toolkit/ButtonRow.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace zf {

namespace {

// Code and name are joined by one ASCII space. OkBtnClick cuts at the first space to get the code
// back, so the two must agree on the separator.
QString OfficeText(const filing::TaxOffice& t) {
    return QString::fromUtf8(t.code) + " " + QString::fromUtf8(t.name);
}

QString Datum(const TAccountBook* book, FilerDatum d) {
    return FromSjis(book->Filer()->Datum(d));
}

} // namespace

TEtaxFilerDlg::TEtaxFilerDlg(TAccountBook* book, QWidget* parent)
    : TDialogForm("EtaxFilerDlg", parent), book_(book) {
    setWindowTitle(Qs("申告者の情報(e-Tax)"));
    setFont(PGothic(15));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Adds one labelled row; the calls below run in the order in which the rows appear.
    auto edit = [&](const char* name, const char* caption, const QString& text,
                    const char* placeholder) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        e->setPlaceholderText(Qs(placeholder));
        form->addRow(Qs(caption), e);
        return e;
    };
    UserIdEdit =
        edit("UserIdEdit", "利用者識別番号", Datum(book, FilerDatum::UserId), "16桁の数字");
    // OkBtnClick stores the bare code, so the name is looked up again for display. A stored text
    // that the table doesn't know is shown as it stands.
    QString office = Datum(book, FilerDatum::TaxOffice);
    if (const filing::TaxOffice* t = filing::TaxOfficeByCode(office.toStdString()))
        office = OfficeText(*t);
    TaxOfficeEdit = edit("TaxOfficeEdit", "提出先の税務署", office, "番号または名前");
    QStringList offices;
    for (const filing::TaxOffice& t : filing::TaxOffices())
        offices << OfficeText(t);
    auto* completer = new QCompleter(offices, TaxOfficeEdit);
    // Matching anywhere in the entry lets a part of the code or of the name find the same office:
    // "011" and "麹" both offer "01101 麹町".
    completer->setFilterMode(Qt::MatchContains);
    TaxOfficeEdit->setCompleter(completer);
    BirthdayEdit =
        edit("BirthdayEdit", "生年月日", Datum(book, FilerDatum::Birthday), "YYYY-MM-DD");
    PostalCodeEdit =
        edit("PostalCodeEdit", "郵便番号", Datum(book, FilerDatum::PostalCode), "NNN-NNNN");
    layout->addLayout(form);

    // The header's boxes as the file reads them.
    const filing::NameLines name = filing::SplitName(book->Filer()->Text(FilerField::FilerName));
    NameLabel = new QLabel(Qs("フリガナ：") + QString::fromStdString(name.kana) + Qs("　氏名：") +
                               QString::fromStdString(name.name),
                           this);
    NameLabel->setObjectName("NameLabel");
    QString phones;
    // Each non-empty line becomes one number, set off by a full-width space. A line that
    // SplitPhone can't divide is shown whole with a note, so the filer sees the problem before the
    // file is made.
    for (const std::string& line : filing::BoxLines(book->Filer()->Text(FilerField::Phone))) {
        if (line.empty())
            continue;
        const auto parts = filing::SplitPhone(line);
        phones +=
            (phones.isEmpty() ? "" : Qs("　")) +
            (parts ? QString::fromStdString((*parts)[0] + "-" + (*parts)[1] + "-" + (*parts)[2])
                   : QString::fromStdString(line) + Qs("（三つに分けられません）"));
    }
    PhoneLabel = new QLabel(Qs("電話番号：") + phones, this);
    PhoneLabel->setObjectName("PhoneLabel");
    layout->addWidget(NameLabel);
    layout->addWidget(PhoneLabel);
    layout->addWidget(new QLabel(Qs("住所・氏名・電話番号などは決算書画面の上の欄に入力します"
                                    "（フリガナは氏名の欄の1行目）"),
                                 this));

    const ButtonRow buttons = AddButtonRow(this, layout, Qs("OK"), Qs("キャンセル"), true);
    OkBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    connect(OkBtn, &QPushButton::clicked, this, [this] { Guarded([&] { OkBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TEtaxFilerDlg::OkBtnClick() {
    // The digits are brought to half width first. size() counts UTF-8 bytes, which equals the
    // number of digits only because the second test admits nothing but ASCII digits.
    const std::string id = filing::HalfWidthDigits(UserIdEdit->text().trimmed().toStdString());
    if (!id.empty() &&
        (id.size() != 16 || id.find_first_not_of("0123456789") != std::string::npos)) {
        AppDialogs().Message(Qs("利用者識別番号は16桁の数字です"));
        UserIdEdit->setFocus();
        return;
    }
    std::string office = TaxOfficeEdit->text().trimmed().toStdString();
    if (!office.empty()) {
        // "01101 麹町" as the completer writes it, a code or a name.
        const filing::TaxOffice* t = filing::FindTaxOffice(office.substr(0, office.find(' ')));
        if (!t)
            t = filing::FindTaxOffice(office);
        if (!t) {
            AppDialogs().Message(Qs("税務署の一覧にありません：") + TaxOfficeEdit->text());
            TaxOfficeEdit->setFocus();
            return;
        }
        // Whether a code, a name or the completer's text was typed, the book gets the code.
        office = t->code;
    }
    const std::string birthday = BirthdayEdit->text().trimmed().toStdString();
    // The parsed date only decides whether the text is accepted; what is stored below is the
    // trimmed text itself. The postal code is treated the same way.
    if (!birthday.empty() && !filing::ParseIsoDate(birthday)) {
        AppDialogs().Message(Qs("生年月日は YYYY-MM-DD の形で入力してください"));
        BirthdayEdit->setFocus();
        return;
    }
    const std::string zip = PostalCodeEdit->text().trimmed().toStdString();
    if (!zip.empty() && !filing::SplitPostalCode(zip)) {
        AppDialogs().Message(Qs("郵便番号は NNN-NNNN の形で入力してください"));
        PostalCodeEdit->setFocus();
        return;
    }
    // Storing starts only after the last check, so a refused field can't leave the book with some
    // values new and others old.
    SetFilerDatum(book_, FilerDatum::UserId, id);
    SetFilerDatum(book_, FilerDatum::TaxOffice, office);
    SetFilerDatum(book_, FilerDatum::Birthday, ToSjisForBook(BirthdayEdit->text().trimmed()));
    SetFilerDatum(book_, FilerDatum::PostalCode, ToSjisForBook(PostalCodeEdit->text().trimmed()));
    accept();
}

bool TEtaxFilerDlg::Edit() {
    // OkBtnClick calls accept after the last store, so true means that the four values were
    // written.
    return exec() == QDialog::Accepted;
}

} // namespace zf
