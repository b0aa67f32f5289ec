// The pause screen with its continue / stop / restart answers, and the notice shown on
// the title screen.
#include "shell/pause.h"

#include "runtime/console.h"
#include "runtime/events.h"
#include "runtime/line_input.h"
#include "runtime/traps.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {

// Draws the pause screen on the active page and shows it.
void draw_pause_screen(Ctx& c, bool monochrome) {
  cls(c);
  set_colors(c, 7, 0, 0);
  locate(c, 8, 1);
  print_line(c);
  print_line(c, "                               Program Is Paused");
  print_line(c);
  print_line(c, "              Enter 's' cr To stop this program and return to DOS");
  print_line(c);
  print_line(c, "                    Enter 'r' cr To restart at the beginning");
  print_line(c);
  print_line(c, "                            Enter 'c' cr To continue");
  print_line(c);
  if (monochrome)
    select_pages(c, 0, 0);
  else
    select_pages(c, 1, 1);
  locate(c, 19, 30);
  print(c, " Enter  s /c/ r ");
}

// One pause screen, until an answer that leaves it. Returns when the run continues.
void run_pause_screen(Ctx& c) {
  KeyScreen screen(c, "the pause screen");
  bool monochrome = c.st.monochrome_display != 0;
  if (monochrome)
    select_pages(c, 0, 0);
  else
    select_pages(c, 1, 0);
  for (;;) {
    draw_pause_screen(c, monochrome);
    KeyPress key = wait_key(c);
    std::string pause_answer = upper_case(key_text(key));
    print_line(c, pause_answer);
    switch (apply_pause_event(c, pause_answer_event(pause_answer))) {
      case PauseAction::resume:
        cls(c);
        select_pages(c, 0, 0);
        return;
      case PauseAction::stop:
        wait_seconds(c, 1);
        select_pages(c, 0, 0);
        throw ProgramEnd{kStatusEndedByUser};
      case PauseAction::restart:
        cls(c);
        select_pages(c, 0, 0);
        install_trap(c, nullptr);
        throw RestartRun{};
      default:
        break;  // any other key: the screen is drawn again
    }
  }
}

}  // namespace

void install_pause_keys(Ctx& c) {
  c.st.scroll_lock_trap = TrapState::on;
  c.st.escape_trap = TrapState::on;
  c.st.pause_screen = &pause_handler;
}

void pause_handler(Ctx& c) {
  // After "C" a press remembered while the screen ran brings the screen back at once.
  while (apply_pause_event(c, PauseEvent::check_point) == PauseAction::show_screen)
    run_pause_screen(c);
}

void show_pause_key_notice(Ctx& c) {
  locate(c, 20, 1);
  print_line(c, "         To Stop (pause) This Program Press The    : Scroll Lock   Key");
  print_line(c, "                       Or The                      : Escape        Key");
  print_line(c);
  print_line(c, "          The Control Break Key Will Stop the Program And Exit To DOS");
}

}  // namespace stelvan
