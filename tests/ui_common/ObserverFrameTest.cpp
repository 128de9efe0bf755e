// A view frame following its subject: attach by object ID, redraw on change, the echo guard,
// and frames or subjects that go away.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <map>
#include <memory>
#include <string>

#include "model/MSubjectLookup.h"
#include "ui_common/MObserverFrame.h"
#include "ui_common/QtText.h"

using namespace wyx;

namespace {

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "ui_common_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// A model object with one setter that notifies, as the model's setters do.
class NamedSubject : public TMSubject {
public:
    explicit NamedSubject(std::string id) : TMSubject(std::move(id)) {}
    void SetName(const std::string& name)
    {
        if (name == Name)
            return;
        Name = name;
        ++writes;
        Notify();
    }
    std::string Name;
    int writes = 0;
};

// The objects of a "current system", found by object ID.
struct Registry {
    std::map<std::string, std::unique_ptr<NamedSubject>> objects;
    NamedSubject* Add(const std::string& id)
    {
        auto& slot = objects[id];
        slot = std::make_unique<NamedSubject>(id);
        return slot.get();
    }
    TMSubject* Find(const std::string& id)
    {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : it->second.get();
    }
};

// A small view: a label and an edit showing the subject's name; typing renames the subject.
class NameView : public TMObserverFrame {
public:
    explicit NameView(QWidget* owner = nullptr) : TMObserverFrame(owner)
    {
        setObjectName("NameView");
        label = new QLabel(this);
        label->setObjectName("NameLabel");
        edit = new QLineEdit(this);
        edit->setObjectName("NameEdit");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label);
        layout->addWidget(edit);
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (IsUpdating())
                return;
            if (auto* subject = dynamic_cast<NamedSubject*>(CurrentSubject()))
                subject->SetName(FromQString(text));
        });
    }
    void SetSubject(const std::string& objectId) override
    {
        FollowSubject(objectId);
        RefreshView();
    }
    void ViewUpdate() override
    {
        ++redraws;
        auto* subject = dynamic_cast<NamedSubject*>(CurrentSubject());
        const QString text = subject ? ToQString(subject->Name) : QString();
        label->setText(text);
        edit->setText(text);
    }
    std::string GetSelection() override { return SubjectId; }
    TMObserverFrame* CreateNew(QWidget* owner) override { return new NameView(owner); }

    QLabel* label;
    QLineEdit* edit;
    int redraws = 0;
};

}  // namespace

TEST(ObserverFrame, BaseFrameDefaults)
{
    EnsureApp();
    NameView view;
    TMObserverFrame& frame = view;
    EXPECT_EQ(frame.size(), QSize(320, 240));
    EXPECT_EQ(frame.focusPolicy(), Qt::TabFocus);
    EXPECT_TRUE(frame.SubjectId.empty());
    EXPECT_TRUE(frame.Title.empty());
    frame.TMObserverFrame::SetSubject("TYPE0x");
    EXPECT_EQ(frame.GetSubject(), "TYPE0x");
    EXPECT_TRUE(frame.AttachedSubjects().empty());
    frame.AddLink();
    frame.TMObserverFrame::ViewUpdate(TMObserverEvent{});
    EXPECT_EQ(view.redraws, 0);
    std::unique_ptr<TMObserverFrame> made(frame.CreateNew(nullptr));
    EXPECT_NE(dynamic_cast<NameView*>(made.get()), nullptr);
}

TEST(ObserverFrame, FollowsItsSubjectAndDoesNotEchoItsOwnRedraw)
{
    EnsureApp();
    Registry system;
    TScopedSubjectFinder finder([&](const std::string& id) { return system.Find(id); });
    NamedSubject* network = system.Add("TYPE1net");
    NamedSubject* modem = system.Add("TYPE0modem");
    modem->SetParent(network);
    network->Name = "North";
    modem->Name = "Relay 4";

    NameView networkView, modemView;
    networkView.SetSubject("TYPE1net");
    modemView.SetSubject("TYPE0modem");
    EXPECT_EQ(networkView.label->text(), "North");
    EXPECT_EQ(modemView.edit->text(), "Relay 4");
    // Filling the edit during the redraw did not write back into the model.
    EXPECT_EQ(modem->writes, 0);

    // A change of the modem reaches the modem's view and, through the parent, the network's.
    modem->SetName("Relay 5");
    EXPECT_EQ(modemView.label->text(), "Relay 5");
    EXPECT_EQ(networkView.redraws, 2);

    // Typing into the view writes to the model once; the notification redraws without echo.
    modemView.edit->setText("Hilltop");
    EXPECT_EQ(modem->Name, "Hilltop");
    EXPECT_EQ(modem->writes, 2);
    EXPECT_EQ(modemView.label->text(), "Hilltop");

    // Showing the same object again re-attaches it once, at the end of the list.
    NameView second;
    second.SetSubject("TYPE0modem");
    modemView.SetSubject("TYPE0modem");
    EXPECT_EQ(modem->GetFrames(), (std::vector<TMViewFrame*>{&second, &modemView}));

    // An empty ID detaches: later changes do not reach the view, which shows nothing.
    modemView.SetSubject("");
    const int redraws = modemView.redraws;
    modem->SetName("Valley");
    EXPECT_EQ(modemView.redraws, redraws);
    EXPECT_EQ(modemView.label->text(), "");
}

TEST(ObserverFrame, DeletedSubjectOrFrameLeavesNothingDangling)
{
    EnsureApp();
    Registry system;
    TScopedSubjectFinder finder([&](const std::string& id) { return system.Find(id); });
    NamedSubject* modem = system.Add("TYPE0modem");
    modem->Name = "Relay 4";

    auto view = std::make_unique<NameView>();
    NameView survivor;
    view->SetSubject("TYPE0modem");
    survivor.SetSubject("TYPE0modem");
    view.reset();
    EXPECT_EQ(modem->GetFrames(), std::vector<TMViewFrame*>{&survivor});
    modem->SetName("Relay 6");
    EXPECT_EQ(survivor.label->text(), "Relay 6");

    // The object leaves the system: the frame's next redraw finds nothing and shows nothing.
    system.objects.erase("TYPE0modem");
    EXPECT_TRUE(survivor.AttachedSubjects().empty());
    survivor.RefreshView();
    EXPECT_EQ(survivor.label->text(), "");
    survivor.edit->setText("typed into nothing");
    survivor.SetSubject("TYPE0gone");
    EXPECT_TRUE(survivor.AttachedSubjects().empty());
}
