#pragma once
// The set-up tool built in-process for its GUI tests: the application object, waiting for a
// condition while the GUI thread runs, and the navigation tree as text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "QtEventSupport.h"

namespace wyx::test {

// A config folder of this test process alone, removed at its end, so that no test reads or
// writes the preferences of the person running it.
class TTestConfigHome {
public:
    TTestConfigHome()
    {
        char pattern[] = "/tmp/wyx_ui_config_XXXXXX";
        if (const char* made = ::mkdtemp(pattern)) {
            path_ = made;
            ::setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
        }
    }
    ~TTestConfigHome()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline const TTestConfigHome& TestConfigHome()
{
    static TTestConfigHome home;
    return home;
}

inline QApplication& App()
{
    TestConfigHome();
    static int argc = 1;
    static char name[] = "setup_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Every node caption, indented two blanks per level, in index order.
inline QStringList TreeTexts(const QTreeWidget* tree)
{
    QStringList texts;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        texts << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return texts;
}

}  // namespace wyx::test

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE
