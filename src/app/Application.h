#pragma once

#include <QApplication>

// The application object. An exception that escapes an event handler is shown in an error
// box and the active window stays open, instead of ending the program.
class TagwrightApplication : public QApplication {
    Q_OBJECT
public:
    TagwrightApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
