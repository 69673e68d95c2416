// papyrel: the desktop host. Opens the client file given (or the most recent
// one) in its main window; with --screenshot it renders the main window to a
// PNG file and exits, which needs no display.
#include <QApplication>
#include <QDialog>
#include <QCommandLineParser>
#include <QScreen>
#include <cstdio>

#include "app/desktop/desktop_program.h"
#include "app/desktop/main_window.h"
#include "app/desktop/palettes.h"
#include "window/task_manager.h"

int main(int argc, char** argv) {
  // A screenshot is taken offscreen: no display is needed for it.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--screenshot" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("Papyrel");
  QApplication::setApplicationDisplayName("Papyrel");
  QApplication::setApplicationVersion(app::desktop::kVersion);

  QCommandLineParser parser;
  parser.setApplicationDescription("The desktop host of the Issues module.");
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption screenshot("screenshot", "Render the main window to FILE (PNG) and exit.", "FILE");
  QCommandLineOption size("size", "Window size for the screenshot (default 1200x700).", "WxH", "1200x700");
  QCommandLineOption user("user", "Sign in as this user id (default: the login name).", "ID");
  QCommandLineOption view("view", "Show this view's tab first (default: the first tab).", "ID");
  QCommandLineOption editor("editor", "With --screenshot: also open the issue editor on the first issue "
                            "and render it to FILE (PNG).", "FILE");
  QCommandLineOption palette("palette", "The palette: system (the default), light or dark.", "NAME", "system");
  parser.addOptions({screenshot, size, user, view, editor, palette});
  parser.addPositionalArgument("BASE", "The client file's base path (folder and name, without \"ts.dbf\").");
  parser.process(application);

  if (!app::desktop::ApplyPalette(parser.value(palette))) {
    std::fprintf(stderr, "papyrel: --palette wants system, light or dark, not '%s'\n", qPrintable(parser.value(palette)));
    return 1;
  }
  const bool shooting = parser.isSet(screenshot);
  // The program as the acceptance tests build it too.
  app::desktop::DesktopProgram program(parser.value(user).toStdString(), !shooting);
  app::desktop::MainWindow& window = *program.Window();
  app::MainWindowModel& model = window.Model();

  const QString base = parser.positionalArguments().isEmpty() ? QString() : parser.positionalArguments().front();
  std::string error;
  const bool opened = program.Open(base, shooting ? &error : nullptr);
  if (shooting && !opened && !error.empty()) {  // no file at all gives an empty window
    std::fprintf(stderr, "papyrel: %s\n", error.c_str());
    return 1;
  }
  if (opened && parser.isSet(view) && !program.ShowView(parser.value(view).toStdString())) {
    std::fprintf(stderr, "papyrel: no view '%s'\n", qPrintable(parser.value(view)));
    if (shooting) return 1;
  }

  if (shooting) {
    QStringList wh = parser.value(size).split('x');
    int width = wh.size() == 2 ? wh[0].toInt() : 0, height = wh.size() == 2 ? wh[1].toInt() : 0;
    if (width < 200 || height < 150 || width > 8000 || height > 8000) {
      std::fprintf(stderr, "papyrel: --size wants WxH between 200x150 and 8000x8000, not '%s'\n",
                   qPrintable(parser.value(size)));
      return 1;
    }
    window.resize(width, height);
    window.show();
    // Twice: the grid lays out its rows, then fits its columns to them.
    QApplication::processEvents();
    QApplication::processEvents();
    QString file = parser.value(screenshot);
    if (!window.grab().save(file, "PNG")) {
      std::fprintf(stderr, "papyrel: cannot write %s\n", qPrintable(file));
      return 1;
    }
    std::printf("%s\n", qPrintable(file));
    if (parser.isSet(editor) && model.TaskManager()) {
      CKXTaskManager& manager = *model.TaskManager();
      manager.EditTask(manager.GetClientName(), 1, {}, -1);
      // The editor is a dialog over the main window.
      QDialog* dialog = window.findChild<QDialog*>();
      if (dialog) {
        dialog->show();
        QApplication::processEvents();
      }
      QString editorFile = parser.value(editor);
      if (!dialog || !dialog->grab().save(editorFile, "PNG")) {
        std::fprintf(stderr, "papyrel: cannot write %s\n", qPrintable(editorFile));
        return 1;
      }
      std::printf("%s\n", qPrintable(editorFile));
    }
    return 0;
  }
  // The size it had last time, else a first one.
  if (!window.RestoredGeometry()) window.resize(1200, 700);
  window.show();
  return QApplication::exec();
}
