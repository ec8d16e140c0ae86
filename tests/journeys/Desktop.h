#pragma once
// A desktop for the journeys: a virtual X server (Xvfb) with a small window manager (openbox),
// driven the way a person drives it, by synthetic pointer and key events (xdotool), and watched
// from outside: window titles and frames, pictures of the windows. Every wait is bounded and ends
// as soon as what it waits for is there.
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct CWindowFrame
{
    int x = 0, y = 0;                 // the client area's top-left on the screen
    int width = 0, height = 0;        // the client area's size
    int left = 0, right = 0, top = 0, bottom = 0;   // the frame around it (_NET_FRAME_EXTENTS)
    // The window manager has framed the window, or never will: a menu or a list goes around it.
    bool placed = false;
    int FrameTop() const { return y - top; }
    bool operator==(const CWindowFrame& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height && left == other.left &&
               right == other.right && top == other.top && bottom == other.bottom && placed == other.placed;
    }
};

// A picture of a window's client area, three bytes (red, green, blue) a pixel, row by row.
struct CPicture
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool Empty() const { return rgb.empty(); }
    // The pixel's colour as 0xRRGGBB; 0 outside the picture.
    unsigned Colour(int x, int y) const;
};

class CDesktop
{
public:
    static constexpr int kBoundMs = 30000;

    // `pictures` is the folder the pictures go to.
    explicit CDesktop(std::string pictures);
    // Ends the window manager and the server.
    ~CDesktop();
    CDesktop(const CDesktop&) = delete;
    CDesktop& operator=(const CDesktop&) = delete;

    // The bound of the steps that wait for the program without being given a bound (a menu to
    // open, a window to take the focus, to be framed): longer for a program under valgrind.
    void SetProgramBound(int boundMs) { m_programBound = boundMs; }

    // Starts both and makes the display this process's (programs started later inherit it).
    // Empty when up, else why not (for the test to skip with).
    std::string Start();

    // A tool's standard output; `status` gets its exit status.
    static std::string Run(const std::vector<std::string>& command, int* status = nullptr);

    // Visible windows whose title matches the regular expression, oldest first.
    std::vector<std::string> FindWindows(const std::string& title) const;
    // The first such window once there is one; empty when none came within the bound.
    std::string WaitForWindow(const std::string& title, int boundMs = kBoundMs) const;
    // True once no visible window matches.
    bool WaitForNoWindow(const std::string& title, int boundMs = kBoundMs) const;
    // The visible windows of a program (its X class, "q9el"), titled or not.
    std::vector<std::string> ProgramWindows(const std::string& program) const;
    // A visible window of the program that is not among `before` (a menu, a combo box's list, a
    // field opened over a panel); empty when none came within the bound. Tool tips are no such
    // window: they come and go by themselves, late in a slow run.
    std::string WaitForNewWindow(const std::string& program, const std::vector<std::string>& before,
                                 int boundMs = kBoundMs) const;
    // A menu of the program that is not among `before`: a window the window manager does not
    // frame (override-redirect) and no tool tip; empty when none came within the bound.
    std::string WaitForNewMenu(const std::string& program, const std::vector<std::string>& before,
                               int boundMs = kBoundMs) const;
    // Waits until `done` holds, asking again every few milliseconds; false when the bound passed.
    static bool WaitUntil(const std::function<bool()>& done, int boundMs = kBoundMs);

    std::string Title(const std::string& window) const;
    CWindowFrame Frame(const std::string& window) const;
    // The frame once the window manager has placed the window in it: a window that is mapped but
    // not yet framed still shows its client area where the program asked for its frame.
    CWindowFrame PlacedFrame(const std::string& window, int boundMs = kBoundMs) const;
    // The frame once it has stayed the same for a while: a program may size its window again
    // after showing it (once the window manager tells it the frame), late in a slow run.
    CWindowFrame SettledFrame(const std::string& window, int boundMs = kBoundMs) const;

    // Brings the window forward with the input focus, as a click on its title bar does. False when
    // it did not get the focus within the bound (it may be gone).
    bool Activate(const std::string& window) const;
    // A click with the left button at a point of the window's client area.
    void Click(const std::string& window, int x, int y, int count = 1) const;
    // Chooses a menu entry as a mouse does: a click on the bar's title at `titleX`, then on the
    // entry, which is `entry` entries and `separators` separators below the menu's top. True
    // once the menu has closed.
    bool ChooseMenu(const std::string& window, int titleX, int entry, int separators,
                    const std::string& program) const;
    // Chooses a menu entry by its keys, as a person types them: `open` (e.g. "alt+s") in the
    // window, then, once the menu is on screen, the entry's key. True once the menu has closed.
    bool ChooseMenuByKeys(const std::string& window, const std::string& open, const std::string& entry,
                          const std::string& program) const;
    // Keys pressed in the window (xdotool key names, "ctrl+s", "Return"); none when it could not be
    // brought forward.
    void Keys(const std::string& window, const std::string& keys) const;
    // Presses the keys in the window until no window is titled `title`, as a person presses Return
    // again in a dialog that stayed open (a name box's completion list may take the first press).
    // True once it is gone within the bound.
    bool PressUntilClosed(const std::string& window, const std::string& title, const std::string& keys) const;
    // A click with another button (3 is the right one) at a point of the window's client area.
    void ClickWith(const std::string& window, int button, int x, int y) const;
    void Type(const std::string& window, const std::string& text) const;
    // Keys and text where the input focus is now, without bringing a window forward first: for a
    // dialog's controls after the first key, and for a combo box's open list, which has no title.
    void KeysHere(const std::string& keys) const;
    void TypeHere(const std::string& text) const;
    // Types the text over what the field with the input focus holds, and reads it back (the field
    // copied to the clipboard) until the field holds exactly that: a key of a long path typed into
    // a slow program on a loaded machine has been seen lost, and the file then went elsewhere.
    // False when the field did not hold the text within the bound.
    bool EnterHere(const std::string& text) const;
    // The clipboard's text, as its owner gives it within the bound; empty when there is none.
    std::string Clipboard(int boundMs = kBoundMs) const;
    // Takes the clipboard from whoever holds it, leaving it empty.
    void ClearClipboard() const;

    // True once the window shows more than one colour: a window the program has not painted yet
    // is one black (or blank) rectangle on the virtual server.
    bool WaitUntilDrawn(const std::string& window, int boundMs = kBoundMs) const;
    // A picture of the window with its frame, saved as NAME.png in the pictures folder.
    bool Picture(const std::string& window, const std::string& name) const;
    // What the window's client area shows now, for a test to compare parts of; empty on failure.
    // Pictures are taken of the window itself: on the virtual server a picture of the root window
    // shows a window that lies over another window black, although the screen shows it painted.
    CPicture Capture(const std::string& window) const;
    // The window's picture once it shows what `shown` looks for, taken again until it does (a
    // window maps before it is painted, and may be painted again as it settles); the last one
    // taken when the bound passed.
    CPicture WaitForPicture(const std::string& window, const std::function<bool(const CPicture&)>& shown,
                            int boundMs = kBoundMs) const;

    // Turns the mouse wheel at a point of the window's client area: notches away from the user
    // when positive, toward when negative.
    void Wheel(const std::string& window, int x, int y, int notches) const;
    // Brings the window to the top without a click, for windows without a title bar; a picture
    // taken of a covered window shows black where it is covered.
    void Raise(const std::string& window) const;

    // A message box titled so, once there is one: the newest such window no taller than a box,
    // since the program's main window may bear the same title while it opens.
    std::string WaitForBox(const std::string& title, int boundMs = kBoundMs) const;

private:
    // The toolkit names the window a tool tip for the window manager (_NET_WM_WINDOW_TYPE).
    static bool IsToolTip(const std::string& window);
    static bool IsMenu(const std::string& window);
    // A new window of the program that `accepted` takes, once there is one, within the bound.
    std::string WaitForNewWindowWhere(const std::string& program, const std::vector<std::string>& before,
                                      const std::function<bool(const std::string&)>& accepted, int boundMs) const;
    bool PointerIsAt(int x, int y) const;
    // Moves the pointer to a point of the screen, back once it is there.
    void MovePointer(int x, int y) const;
    // Moves the pointer to the point and clicks there ("xdotool click" and `click`), never so soon
    // after the last click on the same point that the two would make a double click.
    void ClickAt(int x, int y, const std::vector<std::string>& click) const;

    std::string m_pictures;
    std::string m_display;
    pid_t m_server = -1;
    pid_t m_manager = -1;
    mutable std::chrono::steady_clock::time_point m_lastClick;
    int m_programBound = kBoundMs;
};
