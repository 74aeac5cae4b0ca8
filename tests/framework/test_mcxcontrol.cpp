#include "framework/MLabel.h"
#include "framework/McxControl.h"
#include "framework/McxTextEdit.h"

#include <QAccessible>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;
using framework::TMcxTextEdit;
using framework::TMLabel;

// What every control carries for the framework: the hint as tool tip and name, the label
// that names it, the visible shadow of a required field, the button-face background.
class TestMcxControl : public QObject {
    Q_OBJECT

private slots:
    void hintIsToolTipAndNameUntilALabelNamesIt();
    void shadowIsDrawnBesideTheControl();
    void buttonFaceBackground();
};

void TestMcxControl::hintIsToolTipAndNameUntilALabelNamesIt() {
    QWidget window;
    auto* edit = new TMcxTextEdit(&window);
    edit->setHint(u"借出人快速筛选"_s);
    QCOMPARE(edit->hint(), u"借出人快速筛选"_s);
    QCOMPARE(edit->toolTip(), u"借出人快速筛选"_s);
    QCOMPARE(edit->accessibleName(), u"借出人快速筛选"_s);

    auto* label = new TMLabel(u"借出人"_s, &window);
    label->setFocusControl(edit);
    QCOMPARE(label->buddy(), edit);
    QCOMPARE(edit->accessibleName(), u"借出人"_s);
    // A hint set later leaves the label's name alone.
    edit->setHint(u"另一个"_s);
    QCOMPARE(edit->accessibleName(), u"借出人"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name), u"借出人"_s);
}

namespace {

// The darkness of the strip just right of and below the control, against the background.
int shadeBeside(bool shadow) {
    QWidget canvas;
    canvas.setAutoFillBackground(true);
    QPalette white = canvas.palette();
    white.setColor(QPalette::Window, Qt::white);
    canvas.setPalette(white);
    canvas.resize(200, 80);
    auto* edit = new TMcxTextEdit(&canvas);
    edit->setGeometry(20, 20, 120, 26);
    edit->setShadow(shadow);
    canvas.show();
    const QImage image = canvas.grab().toImage();
    const QColor right = image.pixelColor(20 + 120 + 1, 20 + 13);
    const QColor below = image.pixelColor(20 + 60, 20 + 26 + 1);
    return (255 - right.lightness()) + (255 - below.lightness());
}

} // namespace

void TestMcxControl::shadowIsDrawnBesideTheControl() {
    TMcxTextEdit edit;
    QVERIFY(!edit.shadow());
    edit.setShadow(true);
    QVERIFY(edit.shadow());
    QCOMPARE(shadeBeside(false), 0);
    QVERIFY2(shadeBeside(true) > 60, "no visible shadow beside a required field");
}

void TestMcxControl::buttonFaceBackground() {
    TMcxTextEdit edit;
    const QColor normal = edit.palette().color(QPalette::Base);
    edit.setButtonFaceBackground(true);
    QVERIFY(edit.buttonFaceBackground());
    QCOMPARE(edit.palette().color(QPalette::Base), edit.palette().color(QPalette::Button));
    QVERIFY(edit.palette().color(QPalette::Base) != normal);
    edit.setButtonFaceBackground(false);
    QCOMPARE(edit.palette().color(QPalette::Base), normal);
}

QTEST_MAIN(TestMcxControl)
#include "test_mcxcontrol.moc"
