#pragma once
// Alert boxes. The constructor shows the box at once through the presenter the application
// shell installs and keeps the answer; until one is installed an alert shows nothing and
// answers kNoAnswer, which declines.

#include <cstddef>

class TAlert {
public:
    // Kinds of box: 667 to 670 ask; any other kind is an OK box.
    enum : int {
        kOKAlert = 666,
        kOKCancelAlert = 667,
        kYesNoAlert = 668,
        kYesNoCancelAlert = 669,
        kOKCancelSecondDefaultAlert = 670,
    };
    // Answers.
    enum : int { kNoAnswer = 0, kOK = 1, kYes = 2, kNo = 3 };

    TAlert(const char* text, int severity, int kind, int wrap);
    // The text of a string resource.
    TAlert(unsigned id, int severity, int kind, int wrap);
    // The four texts joined in order (any of them NULL), cut to the first 255 bytes, short of a
    // double-byte character that would be split.
    TAlert(const char* text1, const char* text2, const char* text3, const char* text4, int severity, int kind,
           int wrap);

    int GetAnswer() const { return fAnswer; }

private:
    int fAnswer;
};

// A presenter that only shows: an OK box then answers kOK, a box that asks kNoAnswer.
typedef void (*TAlertPresenter)(const char* text, int severity, int kind, int wrap);
// A presenter that shows and answers the button pressed.
typedef int (*TAlertAnswerer)(const char* text, int severity, int kind, int wrap);
void SetAlertPresenter(TAlertPresenter presenter);
void SetAlertPresenter(TAlertAnswerer presenter);
// Puts back the default, which shows nothing.
void SetAlertPresenter(std::nullptr_t);
