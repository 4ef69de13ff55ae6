#pragma once
// Message maps: static tables, one per class, of the messages and commands a class handles and
// the member function each one calls, chained to the table of the base class.
//
//   class CMyView : public CWnd { ... DECLARE_MESSAGE_MAP() };
//   BEGIN_MESSAGE_MAP(CMyView, CWnd)
//       ON_WM_PAINT()
//       ON_MESSAGE(WM_USER + 1, OnRefresh)
//       ON_COMMAND(1001, OnSave)
//   END_MESSAGE_MAP()

#include "platform/win32/window_types.h"

class CCmdTarget;

// Calls the handler of an entry on a target, cracking the message words into its arguments.
typedef LRESULT (*AFX_PMSG)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // 0 ends the table
    UINT nCode;     // the notification code of a command
    UINT nID;       // the first and last command ids of a command entry
    UINT nLastID;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The notification codes of a menu or accelerator command and of the update of its item.
enum : int { CN_COMMAND = 0, CN_UPDATE_COMMAND_UI = -1 };

class CCmdUI;

// Filled by a handler probe: the target that would handle the command.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

// An object that handles commands through its message map.
class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Calls the handler of command nID in this object's map chain; FALSE when there is none.
    // For CN_UPDATE_COMMAND_UI pExtra is the CCmdUI of the item. With pHandlerInfo (a handler
    // probe) nothing is called: the answer says whether a handler is there, which then names
    // its target.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The first entry of the map chain for the message; for WM_COMMAND, the one whose code is
    // nCode and whose id range holds nID. NULL when none.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT nCode,
                                                    UINT nID);
};

#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const AFX_MSGMAP* GetThisMessageMap();     \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                  \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }          \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                          \
        typedef theClass ThisClass;                                                            \
        typedef baseClass TheBaseClass;                                                        \
        static_assert(sizeof(ThisClass) > 0 && sizeof(TheBaseClass) > 0);                      \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                      \
    {0, 0, 0, 0, nullptr}};                                                                    \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                        \
    }

// An entry whose thunk is the statement body, with `self` the target as the class of the map.
#define AFX_MAP_ENTRY(message, code, id, lastId, body)                                           \
    {message, code, id, lastId, [](CCmdTarget* target, WPARAM wParam, LPARAM lParam) -> LRESULT { \
         ThisClass* self = static_cast<ThisClass*>(target);                                     \
         (void)self; (void)wParam; (void)lParam;                                                 \
         body                                                                                    \
     }},

// LRESULT memberFxn(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn) \
    AFX_MAP_ENTRY(message, 0, 0, 0, return self->memberFxn(wParam, lParam);)

// void memberFxn()
#define ON_COMMAND(id, memberFxn) \
    AFX_MAP_ENTRY(WM_COMMAND, CN_COMMAND, id, id, self->memberFxn(); return 1;)

// void memberFxn(CCmdUI*): the update of a command's menu item or button.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                        \
    AFX_MAP_ENTRY(WM_COMMAND, UINT(CN_UPDATE_COMMAND_UI), id, id,                               \
                  self->memberFxn(reinterpret_cast<CCmdUI*>(lParam)); return 1;)
#define ON_UPDATE_COMMAND_UI_RANGE(id, lastId, memberFxn)                                          \
    AFX_MAP_ENTRY(WM_COMMAND, UINT(CN_UPDATE_COMMAND_UI), id, lastId,                           \
                  self->memberFxn(reinterpret_cast<CCmdUI*>(lParam)); return 1;)

// void memberFxn(UINT id): the command id arrives in wParam.
#define ON_COMMAND_RANGE(id, lastId, memberFxn) \
    AFX_MAP_ENTRY(WM_COMMAND, CN_COMMAND, id, lastId, self->memberFxn(UINT(wParam)); return 1;)
