#include "host/main_frame.h"

namespace host {
namespace {
// The host has one main window per process; the module reaches it from anywhere.
CWnd* g_mainWindow = nullptr;
}  // namespace

CWnd* KXGetMainWnd() { return g_mainWindow; }
void SetMainWnd(CWnd* window) { g_mainWindow = window; }
CProcessDockFrame* GetHostFrame() { return dynamic_cast<CProcessDockFrame*>(g_mainWindow); }

}  // namespace host
