// The GUI thread's count of nested event loops.

#include "ui_common/NestedLoop.h"

#include <QCoreApplication>

namespace wyx {

namespace {
int g_depth = 0;  // GUI thread only
}  // namespace

TNestedLoopScope::TNestedLoopScope() { ++g_depth; }

TNestedLoopScope::~TNestedLoopScope() { --g_depth; }

int NestedLoopDepth() { return g_depth; }

void ProcessPendingEvents()
{
    TNestedLoopScope scope;
    QCoreApplication::processEvents();
}

}  // namespace wyx
