#pragma once
// The person at a real modal dialog: a timer that runs in the dialog's own event loop finds the
// dialog once it is the modal window and acts on it; for the file dialog, the file is chosen (its
// name then stands in the name field, as after a click on it) and Enter is pressed there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "QtEventSupport.h"

namespace wyx::test {

// Answers the next file dialog with the name (a full path, or a name in the dialog's folder; a
// file that does not exist yet is taken as named), after choosing the dialog's filter of that
// number (counted from 1; 0 leaves it).
inline void ChooseInNextFileDialog(const QString& name, int filter = 0)
{
    WhenModal<QFileDialog>([name, filter](QFileDialog& dialog) {
        if (filter > 0) {
            if (filter > dialog.nameFilters().size())
                ADD_FAILURE() << "the file dialog has no filter " << filter;
            else
                dialog.selectNameFilter(dialog.nameFilters().at(filter - 1));
        }
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            ADD_FAILURE() << "the file dialog has no name field";
            dialog.reject();
            return;
        }
        dialog.selectFile(name);
        QTest::keyClick(edit, Qt::Key_Return);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the file dialog did not take " << name.toStdString();
            dialog.reject();
        }
    });
}

}  // namespace wyx::test
