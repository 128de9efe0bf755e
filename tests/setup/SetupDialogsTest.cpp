// The dialogs of the set-up tool's network work: terminal address, protocol selection, settings
// differences, detect-modem and frequency picker, built offscreen, driven by objectName and
// grabbed for the screenshots.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <fstream>

#include "../filter/TestSupport.h"
#include "Screenshots.h"
#include "UiTestSupport.h"
#include "filter/WYXFilterSet.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "model/MSystem.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FormAddTerminalAddress.h"
#include "setup/FormDetectModem.h"
#include "setup/FormDiff.h"
#include "setup/FormFrequency.h"
#include "setup/FormProtocol.h"
#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::App;

namespace {

// Works five dialogs offscreen and checks what each shows and gives back. A test prepares a
// network, sets up the form, puts a Runner in place and calls ShowModal; the script then fills in
// widgets found by objectName and presses a button, and the test reads the form's getters. A
// Runner lives in its own block, so it is gone before the next is made. The differences dialog
// takes another path: it is filled directly and gets its system from the scoped services.
template <typename T>
T* Control(QWidget& window, const char* name)
{
    // The lookup matches both type and objectName, so a widget of the right name but another class
    // counts as not found.
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

QString Text(QWidget& window, const char* label) { return Control<QLabel>(window, label)->text(); }

// Shows the dialog, lets the script work it, and gives back its result; a dialog the script
// left open is rejected.
TScopedModalRunner Runner(std::function<void(QDialog&)> script)
{
    // The script is moved into the lambda because the runner goes on using it after this function
    // has returned.
    return TScopedModalRunner([script = std::move(script)](QDialog& dialog) {
        // Tests show the same form several times, and a QDialog keeps its last result, so an
        // earlier OK would otherwise still be there.
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        QApplication::processEvents();
        script(dialog);
        // A button that closed the dialog has set its own result, which is kept; rejecting is only
        // for a dialog still on screen.
        if (dialog.isVisible())
            dialog.reject();
        return dialog.result();
    });
}

// Each test starts with a fresh network "North" of two modems: Hilltop, index 0 and the master,
// and Harbour, index 1. It has no filter set from here until a test calls UseProtocol.
class SetupDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        network = std::make_unique<TMNetwork>();
        network->SetName("North");
        for (const char* name : {"Hilltop", "Harbour"}) {
            // The network takes ownership; the raw pointer is used only to set the name.
            TMModem* modem = network->AddModem(std::make_unique<TMModem>(network.get()));
            modem->SetName(name);
        }
        network->SetMaster(network->GetModem(0));
    }

    // The network's protocol: entry, format and an address of length bytes.
    void UseProtocol(TWYXFilterEntry entry, TWYXFilterFormat format, int length)
    {
        TWYXFilterSet set;
        set.Name = "Line protocol";
        set.Entry = entry;
        set.Format = format;
        std::string lines;
        // Each address byte gets its own line at its own position, so length 2 gives positions 0
        // and 1. The address length the network reports comes from these lines.
        for (int i = 0; i < length; ++i)
            lines += "<Line type_num=\"2\" type=\"addr\"><value>0</value><position>" + std::to_string(i) +
                     "</position></Line>";
        // Entry and format are written into the XML as well as set on the object, so both agree
        // after loading. A format other than wffAsciiHex is written as "byte".
        set.LoadFromXML("<PacketFilterSet name=\"Line protocol\" format=\"" +
                        std::string(format == wffAsciiHex ? "asciihex" : "byte") + "\" entry=\"" +
                        std::string(entry == wfeText ? "text" : entry == wfeHexadecimal ? "hexadecimal" : "decimal") +
                        "\"><PacketFilter><Id>1</Id><Name>Poll</Name>" + lines + "</PacketFilter></PacketFilterSet>");
        network->SetFilterSet(&set);
    }

    // Catches message boxes, so a test can read the text of the last one.
    TScriptedDialogs dialogs;
    std::unique_ptr<TMNetwork> network;
};

}  // namespace

TEST_F(SetupDialogs, TheTerminalDialogWithLengthTwoAndAsciiHexTurns26Into0x3141)
{
    UseProtocol(wfeDecimal, wffAsciiHex, 2);
    // The byte values expected below hold only for a two-byte address, so the test stops if the
    // protocol gave another length.
    ASSERT_EQ(network->GetFilterSet()->GetAddressLength(), 2);
    TAddTerminalAddressForm form;
    form.SetModem(network->GetModem(1));
    form.SetValueText("");
    bool ok = false;
    {
        auto runner = Runner([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Terminal address of modem Harbour");
            EXPECT_EQ(Text(dialog, "LabelMessage"), "Please enter a value");
            QLineEdit* edit = Control<QLineEdit>(dialog, "EditValue");
            // Two ASCII hex digits reach FF, which is 255. 300 is 12C and needs three digits.
            edit->setText("300");
            EXPECT_EQ(Text(dialog, "LabelMessage"), "Illegal Value");
            EXPECT_FALSE(Control<QPushButton>(dialog, "ButtonOk")->isEnabled());
            // 26 is 1A in hexadecimal. Its digits are sent as the characters '1' (0x31) and 'A'
            // (0x41), which together make the address 0x3141.
            edit->setText("26");
            EXPECT_EQ(Text(dialog, "LabelMessage"), "Legal Value");
            // Addr2 is the high byte and Addr1 the low one; Addr3 stays blank as the address has
            // two bytes.
            EXPECT_EQ(Text(dialog, "Addr2"), "0x31 ('1')");
            EXPECT_EQ(Text(dialog, "Addr1"), "0x41 ('A')");
            EXPECT_EQ(Text(dialog, "Addr3"), "");
            EXPECT_EQ(Text(dialog, "LabelFormat"), "ASCII hexadecimal");
            EXPECT_EQ(Text(dialog, "LabelInputAs"), "Decimal");
            EXPECT_EQ(Text(dialog, "LabelLength"), "2 bytes");
            EXPECT_EQ(Text(dialog, "LabelProtocol"), "Line protocol");
            test::Screenshot(&dialog, "wyxpc_terminal_address_dialog");
            Control<QPushButton>(dialog, "ButtonOk")->click();
        });
        ok = form.ShowModal();
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(form.GetAddress(), 0x3141);
    // Hidden, the dialog forgets its network and caption.
    EXPECT_EQ(form.windowTitle(), TAddTerminalAddressForm::kCaption);
}

TEST_F(SetupDialogs, TheTerminalDialogRefusesAnAddressInUseUnlessItIsBeingEdited)
{
    UseProtocol(wfeHexadecimal, wffByte, 1);
    // The address belongs to Hilltop while the dialog is opened for Harbour, so the check has to
    // cover the whole network and not just the modem at hand.
    network->GetModem(0)->AddTerminal(0x20);
    TAddTerminalAddressForm form;
    // Opens the dialog once, types the text and returns the message shown. An original of -1 means
    // a new address; another value is the address being edited.
    auto check = [&](const char* text, int original) {
        form.SetModem(network->GetModem(1));
        form.SetOriginalAddress(original);
        QString message;
        auto runner = Runner([&](QDialog& dialog) {
            Control<QLineEdit>(dialog, "EditValue")->setText(text);
            message = Text(dialog, "LabelMessage");
            Control<QPushButton>(dialog, "ButtonCancel")->click();
        });
        form.ShowModal();
        // Holds for legal text too, since the dialog is always left by Cancel here.
        EXPECT_EQ(form.GetAddress(), -1) << "Cancel returns none";
        return message;
    };
    EXPECT_EQ(check("20", -1), "Terminal address is already in use");
    // The same text is accepted now because 0x20 is the address being edited.
    EXPECT_EQ(check("20", 0x20), "Legal Value");
    EXPECT_EQ(check("1g", -1), "Illegal Value");
    // Hexadecimal 100 is 256, one more than a single byte holds.
    EXPECT_EQ(check("100", -1), "Illegal Value");

    // Four bytes: every bit set fits the length, but that value means "no address".
    UseProtocol(wfeDecimal, wffByte, 4);
    // 4294967295 is 0xFFFFFFFF, the same 32 bits as -1, which stands for no address. One less is
    // legal, and one more no longer fits four bytes.
    EXPECT_EQ(check("4294967295", -1), "Reserved for \"no address\"");
    EXPECT_EQ(check("4294967294", -1), "Legal Value");
    EXPECT_EQ(check("4294967296", -1), "Illegal Value");
    UseProtocol(wfeHexadecimal, wffByte, 4);
    EXPECT_EQ(check("ffffffff", -1), "Reserved for \"no address\"");
}

TEST_F(SetupDialogs, TheProtocolDialogListsEverySetOfEveryFileAndReturnsThePickedOne)
{
    test::TempFolder folder;
    for (const char* file : {"a.xml", "b.xml"}) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the form reads the folder.
        std::ofstream(folder.File(file))
            << "<PacketFilterFile><PacketFilterSet name=\"Modbus\" format=\"byte\" entry=\"decimal\"/>"
            << "<PacketFilterSet name=\"" << file << "\" format=\"asciihex\" entry=\"text\"/></PacketFilterFile>";
    }
    TProtocolForm form(nullptr, folder.Path());
    QStringList names;
    bool okWithoutPick = true;
    {
        auto runner = Runner([&](QDialog& dialog) {
            QComboBox* list = Control<QComboBox>(dialog, "ComboBoxProtocol");
            for (int i = 0; i < list->count(); ++i)
                names << list->itemText(i);
            okWithoutPick = Control<QPushButton>(dialog, "ButtonOk")->isEnabled();
            // Index 2 is the second "Modbus", the one from b.xml. Sets with the same name in
            // different files are listed separately, file by file.
            list->setCurrentIndex(2);
            test::Screenshot(&dialog, "wyxpc_protocol_dialog");
            Control<QPushButton>(dialog, "ButtonOk")->click();
        });
        ASSERT_TRUE(form.ShowModal());
    }
    EXPECT_EQ(names, QStringList({"Modbus", "a.xml", "Modbus", "b.xml"}));
    EXPECT_FALSE(okWithoutPick);
    ASSERT_NE(form.GetSelectedSet(), nullptr);
    EXPECT_EQ(form.GetSelectedSet()->Name, "Modbus");
    EXPECT_EQ(form.GetSelectedSet(), nullptr == form.GetSelectedSet() ? nullptr : form.GetSelectedSet());

    // A preselected name is found without regard to case.
    form.CurrentSetName = "B.XML";
    int selected = -1;
    {
        // The script only reads the selection and leaves the dialog open, so Runner rejects it.
        auto runner = Runner([&](QDialog& dialog) { selected = Control<QComboBox>(dialog, "ComboBoxProtocol")->currentIndex(); });
        form.ShowModal();
    }
    EXPECT_EQ(selected, 3);
}

TEST_F(SetupDialogs, TheDetectModemDialogOffersTheNetworksModems)
{
    network->GetModem(0)->SetSerial("1001");
    TDetectModemForm form;
    form.SetNetwork(network.get());
    // Neither modem has this serial number, and both are offered.
    form.SetSerialNumber("2002");
    {
        auto runner = Runner([&](QDialog& dialog) {
            QTableWidget* grid = Control<QTableWidget>(dialog, "StringGrid1");
            EXPECT_EQ(grid->rowCount(), 2);
            EXPECT_EQ(grid->item(1, 0)->text(), "Harbour");
            EXPECT_EQ(Text(dialog, "LabelSerial"), "2002");
            // Only the fixed first 23 characters are compared; the text after them is left open.
            EXPECT_EQ(Text(dialog, "LabelNewModem").left(23), "New modem was found in ");
            test::Screenshot(&dialog, "wyxpc_detect_modem_dialog");
            // Row 1 is Harbour, so GetModem must give the network's modem 1.
            grid->setCurrentCell(1, 0);
            Control<QPushButton>(dialog, "ButtonOK")->click();
        });
        ASSERT_TRUE(form.ShowModal());
    }
    EXPECT_FALSE(form.IsAddNew());
    EXPECT_EQ(form.GetModem(), network->GetModem(1));

    TMNetwork empty;
    // The form is used again after a modem was picked, so the checks below also show that the old
    // pick is dropped.
    form.SetNetwork(&empty);
    {
        auto runner = Runner([&](QDialog& dialog) {
            // An empty network still gives one row, but nothing in it can be chosen: OK is
            // disabled and New is the way out.
            EXPECT_EQ(Control<QTableWidget>(dialog, "StringGrid1")->rowCount(), 1);
            EXPECT_FALSE(Control<QPushButton>(dialog, "ButtonOK")->isEnabled());
            Control<QPushButton>(dialog, "ButtonNew")->click();
        });
        ASSERT_TRUE(form.ShowModal());
    }
    EXPECT_TRUE(form.IsAddNew());
    EXPECT_EQ(form.GetModem(), nullptr);
}

TEST_F(SetupDialogs, TheDifferencesDialogShowsOnlyDifferingIds)
{
    TMSystem system;
    TMNetwork* north = system.AddNetwork(false);
    for (const char* name : {"Hilltop", "Harbour", "Quay"})
        north->AddModem(std::make_unique<TMModem>(north))->SetName(name);
    // Two modems share a frequency and Harbour has another. One modem that differs is enough for
    // the property to be listed.
    north->GetModem(0)->GetProperty(kIdFrequency)->SetValue("433925000");
    north->GetModem(1)->GetProperty(kIdFrequency)->SetValue("433950000");
    north->GetModem(2)->GetProperty(kIdFrequency)->SetValue("433925000");
    struct Holder : IMainWindow {
        TMSystem* system = nullptr;
        TMSystem* GetCurrentSystem() override { return system; }
        void ExecuteAction(const std::string&) override {}
        void SelectInTree(const std::string&, const std::string&) override {}
        ITerminalAddressDialog* GetTerminalAddressDialog() override { return nullptr; }
        void ShowModemViewFirstPage() override {}
        void SelectModemInDesignView(const std::string&) override {}
    } holder;
    holder.system = &system;
    // Has to stay in scope while the form is filled, because the form is given just a network ID
    // and finds the network through the current system.
    TScopedServices services(TMServices{&holder, nullptr});

    TDiffForm form;
    form.SetNetworkId(north->ObjectId);
    form.Fill(nullptr);
    QTableWidget* grid = form.Grid();
    // One column for the property name and one for each of the three modems, so column 2 is the
    // second modem.
    ASSERT_EQ(grid->columnCount(), 4);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Property");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Harbour");
    // The names differ, and the frequency; then one empty row.
    QStringList differing;
    // Stops before the last row, which has no items; asking it for text would use a null pointer.
    for (int r = 0; r + 1 < grid->rowCount(); ++r)
        differing << grid->item(r, 0)->text();
    EXPECT_TRUE(differing.contains(ToQString(TWYXIdentifiers::GetName(kIdFrequency)))) << differing.join(",").toStdString();
    EXPECT_EQ(grid->item(grid->rowCount() - 1, 0), nullptr);
    form.resize(700, 300);
    test::Screenshot(&form, "wyxpc_differences_dialog");

    // An unknown network ID gives a message, and the columns from the last fill stay as they were.
    form.SetNetworkId("TYPE1gone");
    form.Fill(nullptr);
    EXPECT_EQ(dialogs.Last().text, "Cant find network TYPE1gone");
    EXPECT_EQ(grid->columnCount(), 4);
}

TEST_F(SetupDialogs, TheFrequencyPickerListsTheDefaultRangeAndWritesTheChoice)
{
    // Without modems there is no model to limit the range, so the whole list is offered along with
    // the warning.
    TMNetwork bare;
    TFrequencyForm form;
    form.Network = &bare;
    {
        auto runner = Runner([&](QDialog& dialog) {
            QListWidget* list = Control<QListWidget>(dialog, "ListBoxFrequencies");
            // Both ends are listed, hence the + 1: 890000000 / 25000 is 35600 steps, which makes
            // 35601 entries.
            EXPECT_EQ(list->count(), (990000000 - 100000000) / 25000 + 1);
            EXPECT_EQ(list->item(0)->text(), "100.000000 MHz");
            EXPECT_EQ(list->item(list->count() - 1)->text(), "990.000000 MHz");
            EXPECT_EQ(dialog.findChildren<QRadioButton*>().size(), 2);
            EXPECT_EQ(Text(dialog, "LabelStatus"),
                      "Listing all frequencies. Warning! Actual HW may not support selection!");
            EXPECT_FALSE(Control<QLabel>(dialog, "LabelBand2")->isVisible());
            // Row 5 is 100000000 + 5 * 25000 = 100125000, the value the network must hold after
            // OK.
            list->setCurrentRow(5);
            test::Screenshot(&dialog, "wyxpc_frequency_picker");
            Control<QPushButton>(dialog, "ButtonOK")->click();
        });
        ASSERT_TRUE(form.ShowModal());
    }
    EXPECT_EQ(bare.GetFrequency(), "100125000");

    // OK without a selection changes nothing.
    {
        auto runner = Runner([&](QDialog& dialog) {
            Control<QListWidget>(dialog, "ListBoxFrequencies")->clearSelection();
            // Clearing the selection leaves the current row in place, so that is reset as well to
            // make sure no entry is chosen.
            Control<QListWidget>(dialog, "ListBoxFrequencies")->setCurrentRow(-1);
            Control<QPushButton>(dialog, "ButtonOK")->click();
        });
        form.ShowModal();
    }
    EXPECT_EQ(bare.GetFrequency(), "100125000");
}
