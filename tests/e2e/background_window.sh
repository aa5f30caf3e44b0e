#!/usr/bin/env bash
# The background window behind the wizard: the gradient (flat when both
# colours are equal), two texts stacking from the top or from the bottom
# with shadows, with and without a title bar; the shortcuts page over it in
# both layouts; the wizard's Cancel question when the background is closed.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir background_window)
shots=$(screenshot_dir)
host="$CARROW_CROSS/tests/e2e/background_host/background-host.exe"
bg_class=CarrowsetupBGWindow
yes_button=6

# NAME BACKGROUND-TITLE FRAME-TITLE, then the description lines on stdin:
# shows it, takes both pictures and leaves through Cancel and Yes. The
# background window's title is the page's caption as stored, the frame's
# has its variables expanded.
show() {
  local name=$1 title=$2 frame_title=$3
  cat > "$work/$name.txt"
  driver launch "$(winpath "$host")" "$(winpath "$work/$name.txt")" \
    wait-window "$frame_title" "#32770" 30 screenshot "$(winpath "$shots/background-$name-page.png")" \
    wait-window "$title" "$bg_class" 30 sleep 300 screenshot "$(winpath "$shots/background-$name.png")" \
    wait-window "$frame_title" "#32770" 30 \
    click 1012 wait-message-box 30 expect-message-box "Background Setup" "Exit Setup?" question \
    press $yes_button wait-exit 0 30 || fail "$name: the background and its wizard did not show and close"
}

show two-top-texts "Demo Setup - %ProductName%" "Demo Setup - Carrowsetup Demo" <<'TEXT'
title-bar 1
gradient 0x000080 0x000000
layout standard
page 8
caption Demo Setup - %ProductName%
text "Carrowsetup Demo 1.2",left,top,24,16,Tahoma,28,0,7,0,0,0xFFFFFF,0,0
text "Second line, stacked under the first",left,top,24,4,,14,0,0,1,0,0xFFFF00,0,0
text "A third text is never drawn",left,top,24,4,,14,0,0,0,0,0xFF0000,0,0
TEXT

show two-bottom-texts "" "" <<'TEXT'
title-bar 0
gradient 0x006000 0x00E0A0
layout compact
page 8
text "Bottom line with a shadow",right,bottom,30,20,Tahoma,24,0,7,0,0,0xFFFFFF,3,0x000000
text "Line above it, red shadow",right,bottom,30,6,,16,0,0,0,1,0xFFFFFF,2,0xC00000
TEXT

show flat "" "" <<'TEXT'
title-bar 1
gradient 0x808080 0x808080
layout standard
page 8
text "One flat colour",left,top,40,40,,20,0,0,0,0,0x000000,0,0
TEXT

# Closing the background window (Alt+F4 while it is active) is the wizard's
# Cancel: the same question, and No keeps the wizard.
cat > "$work/alt-f4.txt" <<'TEXT'
title-bar 1
gradient 0x000080 0x000000
layout standard
page 8
TEXT
driver launch "$(winpath "$host")" "$(winpath "$work/alt-f4.txt")" \
  wait-window "*" "#32770" 30 wait-window "*" "$bg_class" 30 alt-f4 \
  wait-message-box 30 expect-message-box "Background Setup" "Exit Setup?" question press 7 \
  wait-window "*" "$bg_class" 30 alt-f4 wait-message-box 30 press $yes_button wait-exit 0 30 \
  || fail "Alt+F4 on the background window did not ask the wizard's question"
echo "background window: pictures taken, Alt+F4 asks the cancel question"
