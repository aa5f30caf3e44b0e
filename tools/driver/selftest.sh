#!/bin/bash
# Self-test of carrow-driver: drives driver-target under Wine and checks that
# every step works and that failures give the right message and exit code.
#
# Usage:  tools/driver/selftest.sh BIN_DIR
#   BIN_DIR     directory holding the built carrow-driver.exe and driver-target.exe
# Environment (used as given; the prefix is not changed):
#   WINEPREFIX  an initialised Wine prefix owned by the user running the script
#   DISPLAY     an X server for the windows, e.g. Xvfb :57
#   WINE        optional, the wine command (default: wine)
#   WINEDEBUG   optional, defaults to -all
# Run it as the user who owns the prefix, not as root. Needs ImageMagick's
# identify and convert for the screenshot check. Prints one line per check
# and exits 0 when all pass, 1 when any fails, 2 on bad usage.
#
# Takes 20 to 25 seconds with a default prefix and an X server without a
# window manager, where Wine waits two seconds for a window manager each
# time a window closes; about half that when the prefix has
# HKCU\Software\Wine\X11 Driver "Managed"="N". Screenshots show window frames
# only when Wine draws them itself, which "Managed"="N" or "Decorated"="N"
# makes it do. The checks here depend on neither.

set -u

if [ $# -ne 1 ] || [ ! -f "$1/carrow-driver.exe" ] || [ ! -f "$1/driver-target.exe" ]; then
    echo "usage: $0 BIN_DIR   (BIN_DIR holds carrow-driver.exe and driver-target.exe)" >&2
    exit 2
fi
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
    echo "$0: WINEPREFIX (the Wine prefix) and DISPLAY (the X server) must be set" >&2
    exit 2
fi
export WINEPREFIX DISPLAY
export WINEDEBUG="${WINEDEBUG:--all}"
WINE="${WINE:-wine}"

BIN_DIR="$(cd "$1" && pwd)"
WORK_DIR="$(mktemp -d "${TMPDIR:-/tmp}/carrow-driver-selftest.XXXXXX")"
trap 'rm -rf "$WORK_DIR"' EXIT

# Wine maps the Unix root to drive Z:.
windows_path() {
    local path="$1"
    printf 'Z:%s' "${path//\//\\}"
}

DRIVER="$BIN_DIR/carrow-driver.exe"
TARGET="$(windows_path "$BIN_DIR/driver-target.exe")"
STDOUT="$WORK_DIR/stdout"
STDERR="$WORK_DIR/stderr"
failures=0

# Control ids in driver-target's dialog.
EDIT=101 COPY=102 RESULT=103 ASK=104 FINISH=105 DISABLED=106 LABEL=65535

# Styles for driver-target's message boxes.
MB_OK=0x0 MB_YESNO=0x4 MB_YESNOCANCEL=0x3
MB_ICONSTOP=0x10 MB_ICONQUESTION=0x20 MB_ICONEXCLAMATION=0x30 MB_ICONINFORMATION=0x40

pass() { echo "ok   $1"; }
fail() {
    echo "FAIL $1: $2"
    sed 's/^/       stdout: /' "$STDOUT"
    sed 's/^/       stderr: /' "$STDERR"
    failures=$((failures + 1))
}

# check NAME EXPECTED_EXIT_CODE EXPECTED_STDERR_PART STEP...
# An empty EXPECTED_STDERR_PART means stderr must be empty.
check() {
    local name="$1" expected_code="$2" expected_stderr="$3"
    shift 3
    "$WINE" "$DRIVER" "$@" >"$STDOUT" 2>"$STDERR"
    local code=$?
    if [ "$code" -ne "$expected_code" ]; then
        fail "$name" "exit code $code, expected $expected_code"
    elif [ -z "$expected_stderr" ] && [ -s "$STDERR" ]; then
        fail "$name" "unexpected output on stderr"
    elif [ -n "$expected_stderr" ] && ! grep -qF -- "$expected_stderr" "$STDERR"; then
        fail "$name" "stderr lacks: $expected_stderr"
    else
        pass "$name"
    fi
}

# check_stdout NAME EXPECTED_STDOUT: after a check, compares what it printed.
check_stdout() {
    if [ "$(cat "$STDOUT")" = "$2" ]; then
        pass "$1"
    else
        fail "$1" "stdout differs, expected: $2"
    fi
}

check_bad_command_lines() {
    check "unknown step is a usage error" 2 'unknown step "bogus"' bogus
    check "usage lists the steps" 2 "wait-message-box <seconds>" bogus
    check "missing argument is a usage error" 2 "missing <argument-string>" launch "$TARGET"
    check "bad number is a usage error" 2 '"soon" is not a valid <seconds>' wait-window '*' '*' soon
    check "bad icon name is a usage error" 2 '"purple" is not a valid <icon>' expect-message-box a b purple
    check "bad font is a usage error" 2 '"Tahoma" is not a valid <title-font>' walk-wizard . page- Tahoma Tahoma,8,400 0 5
    check "no steps is a usage error" 2 "no steps given"
}

# check_then_end NAME STEP_COUNT STEP...: runs the STEP_COUNT steps, then
# ends the program by an exit wait that fails at once, which shows that all
# steps before it passed. Closing a window costs Wine two seconds when no
# window manager runs (it waits for one to answer), so checks that need no
# window closed leave it open and end it this way.
check_then_end() {
    local name="$1" step_count="$2"
    shift 2
    check "$name" 1 "step $((step_count + 1)) wait-exit: timed out after 0 ms" "$@" wait-exit 0 0
}

check_message_box_icons() {
    check_then_end "message box without icon" 3 \
        launch "$TARGET" "message-box None \"Plain text\" $((MB_OK))" \
        wait-message-box 5 expect-message-box None "Plain text" none
    check_then_end "message box with question icon" 3 \
        launch "$TARGET" "message-box Question \"Question text\" $((MB_YESNO | MB_ICONQUESTION))" \
        wait-message-box 5 expect-message-box Question "Question text" question
    check_then_end "message box with exclamation icon and two lines" 4 \
        launch "$TARGET" "message-box Exclamation \"Line one
Line two\" $((MB_OK | MB_ICONEXCLAMATION))" \
        wait-message-box 5 expect-message-box Exclamation $'Line one\nLine two' exclamation print-message-box
    check_stdout "print-message-box output" $'caption: Exclamation\ntext: Line one\\nLine two\nicon: exclamation'
    check_then_end "message box with stop icon" 3 \
        launch "$TARGET" "message-box Stop \"Stop text\" $((MB_YESNO | MB_ICONSTOP))" \
        wait-message-box 5 expect-message-box Stop "Stop text" stop
    check "press in a message box with information icon" 0 "" \
        launch "$TARGET" "message-box Information \"Information text\" $((MB_YESNOCANCEL | MB_ICONINFORMATION))" \
        wait-message-box 5 expect-message-box Information "Information text" information press 2 \
        wait-exit 2 5
}

check_window_steps() {
    local shot="$WORK_DIR/window.png"
    check "window steps" 0 "" \
        launch "$TARGET" "window 5" \
        wait-window "Driver Target" "#32770" 5 \
        expect-text 0 "Driver Target" expect-text $EDIT "initial text" expect-text $LABEL "Label" \
        print-text $EDIT \
        click $COPY expect-text $RESULT "copied initial text" \
        type $EDIT "typed text" click $COPY expect-text $RESULT "copied typed text" \
        screenshot "$(windows_path "$shot")" \
        click $ASK wait-message-box 5 expect-message-box "Driver Target Question" "Continue?" question \
        press 6 wait-window '*' '*' 5 expect-text $RESULT "answer yes" \
        press $FINISH wait-exit 5 5
    check_stdout "print-text output" "initial text"
    check_screenshot "$shot"
}

# A valid 24-bit PNG of the whole dialog, showing driver-target's red patch.
check_screenshot() {
    local format red_pixels
    format="$(identify -format '%m %[channels] %z %w %h' "$1" 2>&1)"
    if [[ "$format" =~ ^PNG\ srgb\ 8\ ([0-9]+)\ ([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -ge 200 ] &&
        [ "${BASH_REMATCH[2]}" -ge 100 ]; then
        pass "screenshot is a valid PNG ($format)"
    else
        fail "screenshot is a valid PNG" "identify says: $format"
        return
    fi
    red_pixels="$(convert "$1" -fill black +opaque '#FF0000' -fill white -opaque '#FF0000' \
        -format '%[fx:int(mean*w*h+0.5)]' info: 2>&1)"
    if [[ "$red_pixels" =~ ^[0-9]+$ ]] && [ "$red_pixels" -ge 1000 ]; then
        pass "screenshot shows the window ($red_pixels red pixels)"
    else
        fail "screenshot shows the window" "red pixels: $red_pixels"
    fi
}

check_failures() {
    local damaged="The installer file is damaged!" seen="Error opening itself."
    check "wrong message box text fails" 1 \
        "step 3 expect-message-box: expected text \"$damaged\", saw \"$seen\"" \
        launch "$TARGET" "message-box Setup \"$seen\" $((MB_OK | MB_ICONSTOP))" \
        wait-message-box 5 expect-message-box Setup "$damaged" stop
    check "wrong icon fails" 1 'expected icon "question", saw "stop"' \
        launch "$TARGET" "message-box Setup \"$seen\" $((MB_OK | MB_ICONSTOP))" \
        wait-message-box 5 expect-message-box Setup "$seen" question
    check "window timeout lists windows" 1 \
        "step 2 wait-window: timed out after 1000 ms waiting for a window titled \"Other\" of class \"*\"; saw \"Driver Target\" [#32770]" \
        launch "$TARGET" "window 5" wait-window Other '*' 1
    check "dialog is not a message box" 1 'waiting for a message box; saw "Driver Target" [#32770]' \
        launch "$TARGET" "window 5" wait-window '*' '*' 5 wait-message-box 0.5
    check "wrong text fails" 1 'step 3 expect-text: expected control 101 to read "other", saw "initial text"' \
        launch "$TARGET" "window 5" wait-window '*' '*' 5 expect-text $EDIT other
    check "disabled button fails" 1 'expected control 106 "&Disabled" to be enabled' \
        launch "$TARGET" "window 5" wait-window '*' '*' 5 click $DISABLED
    check "missing control fails" 1 "expected a control with id 555" \
        launch "$TARGET" "window 5" wait-window '*' '*' 5 click 555
    check "wrong exit code fails" 1 "step 2 wait-exit: expected exit code 4, saw 3" \
        launch "$TARGET" "exit 3" wait-exit 4 5
    check "exit timeout terminates" 1 "the launched program was terminated" \
        launch "$TARGET" "window 5" wait-exit 5 0.5
    check "program exit ends a wait" 1 'expected a message box, but the program exited with code 3' \
        launch "$TARGET" "exit 3" wait-message-box 5
    check "missing program fails" 1 "step 1 launch: cannot start" \
        launch "$(windows_path "$WORK_DIR/missing.exe")" ""
}

# Every failing run above must have ended its program, or a test run would hang.
check_nothing_left_running() {
    local pattern
    pattern="$(printf '%s' "$TARGET" | sed 's/[][\\.*^$+?(){}|]/\\&/g')"
    if pgrep -u "$(id -u)" -f -- "$pattern" >/dev/null; then
        fail "no program left running" "driver-target still runs"
    else
        pass "no program left running"
    fi
}

started=$SECONDS
check_bad_command_lines
check_message_box_icons
check_window_steps
check_failures
check_nothing_left_running
echo "$failures failed, $((SECONDS - started)) s"
[ "$failures" -eq 0 ]
