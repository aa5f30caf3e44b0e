/*
 * Turns the words of the command line into a list of steps to run, working from one table that
 * ties a step's name to its arguments, their kinds and the function that carries it out.
 * plan_steps moves a position through the words, and plan_one_step looks up each name, checks the
 * values that follow and keeps them as strings. The usage text and the synopsis for a missing
 * argument are built from the same table, so a new row reaches them too. No step runs here; a bad
 * word throws UsageError and the whole plan is dropped.
 */
#include "step_catalog.h"

#include "argument_values.h"
#include "driver_errors.h"
#include "icon_recognition.h"
#include "step_actions.h"
#include "text_checks.h"

namespace carrow_driver {

namespace {

using enum ArgumentKind;

const std::vector<StepDefinition>& step_definitions() {
    // Built on the first call and kept for the life of the program, because planned steps hold
    // pointers into it. The order of arguments in a row is the order in which the step's function
    // indexes them: walk_wizard reads language-item as arguments[4], so moving it here means
    // changing it there.
    static const std::vector<StepDefinition> definitions{
        {"launch", {{"exe-path", text}, {"argument-string", text}}, launch_program},
        {"wait-window", {{"title", text}, {"class", text}, {"seconds", seconds}}, wait_for_window},
        {"follow-window", {{"title", text}, {"class", text}, {"seconds", seconds}}, follow_window},
        {"wait-message-box", {{"seconds", seconds}}, wait_for_message_box},
        {"expect-message-box", {{"caption", text}, {"text", text}, {"icon", icon_name}}, expect_message_box},
        {"print-message-box", {}, print_message_box},
        {"press", {{"button-id", integer}}, press_button},
        {"expect-text", {{"control-id", integer}, {"text", text}}, expect_text},
        {"print-text", {{"control-id", integer}}, print_text},
        {"click", {{"control-id", integer}}, click_control},
        {"screenshot", {{"png-path", text}}, save_screenshot},
        {"select-page", {}, select_page},
        {"select-frame", {}, select_frame},
        {"choose", {{"control-id", integer}, {"item-text", text}}, choose_item},
        {"type", {{"control-id", integer}, {"text", text}}, type_text},
        {"alt-f4", {}, press_alt_f4},
        {"key", {{"key-name", text}}, press_key},
        {"expect-focus", {{"control-id", integer}}, expect_focus},
        {"expect-enabled", {{"control-id", integer}, {"enabled", integer}}, expect_enabled},
        {"expect-ticks", {{"tree-id", integer}, {"ticks", text}}, expect_ticks},
        {"wait-exit", {{"exit-code", integer}, {"seconds", seconds}}, wait_for_exit},
        {"sleep", {{"milliseconds", integer}}, sleep_for},
        {"wait-text", {{"control-id", integer}, {"text", text}, {"seconds", seconds}}, wait_for_text},
        {"print-time", {{"label", text}}, print_time},
        {"walk-wizard",
         {{"png-folder", text}, {"stem", text}, {"title-font", font}, {"text-font", font}, {"language-item", integer},
          {"seconds", seconds}},
         walk_wizard},
        {"walk-removal",
         {{"png-folder", text}, {"stem", text}, {"title-font", font}, {"text-font", font}, {"seconds", seconds}},
         walk_removal},
    };
    return definitions;
}

// The match is exact, including case, and the first row wins if two share a name.
const StepDefinition* find_definition(std::string_view name) {
    for (const StepDefinition& definition : step_definitions())
        if (definition.name == name)
            return &definition;
    return nullptr;
}

// Only tests that the value parses; the step's function parses the string again when it runs.
// walk_from dereferences its parsed fonts without a test and relies on this check.
bool is_valid(ArgumentKind kind, const std::string& value) {
    switch (kind) {
    case text:
        // Any string passes, even an empty one, so a wrong key-name is found only when press_key
        // runs.
        return true;
    case integer:
        return parse_integer(value).has_value();
    case seconds:
        return parse_seconds(value).has_value();
    case icon_name:
        return system_icon_from_name(value).has_value();
    case font:
        return parse_font_description(value).has_value();
    }
    return false;
}

std::string step_synopsis(const StepDefinition& definition) {
    std::string synopsis(definition.name);
    for (const ArgumentDefinition& argument : definition.arguments)
        synopsis += " <" + std::string(argument.name) + ">";
    return synopsis;
}

// Needs position to be below words.size() and leaves it just past the step's last argument. For
// "press 1 alt-f4" it goes from 0 to 2, where the next step's name stands.
PlannedStep plan_one_step(const std::vector<std::string>& words, std::size_t& position) {
    const std::string& name = words[position++];
    const StepDefinition* definition = find_definition(name);
    if (definition == nullptr)
        throw UsageError("unknown step \"" + name + "\"");

    PlannedStep step{definition, {}};
    for (const ArgumentDefinition& argument : definition->arguments) {
        if (position >= words.size())
            throw UsageError("step " + name + " is missing <" + std::string(argument.name) +
                             ">; it takes: " + step_synopsis(*definition));
        // Nothing marks where a step ends, so a forgotten argument takes the next word: "launch
        // app.exe wait-exit 0 5" makes wait-exit the argument-string and then fails on the unknown
        // step "0".
        const std::string& value = words[position++];
        if (!is_valid(argument.kind, value))
            throw UsageError("step " + name + ": \"" + value + "\" is not a valid <" +
                             std::string(argument.name) + ">");
        step.arguments.push_back(value);
    }
    return step;
}

}  // namespace

std::vector<PlannedStep> plan_steps(const std::vector<std::string>& words) {
    if (words.empty())
        throw UsageError("no steps given");
    std::vector<PlannedStep> steps;
    std::size_t position = 0;
    while (position < words.size())
        steps.push_back(plan_one_step(words, position));
    return steps;
}

std::string usage_text() {
    std::string usage = "usage: carrow-driver STEP [STEP...]\nsteps:\n";
    for (const StepDefinition& definition : step_definitions())
        usage += "  " + step_synopsis(definition) + "\n";
    usage +=
        "<title> and <class> may be * for any; <icon> is stop, question, exclamation,\n"
        "information or none; <control-id> 0 is the current window itself; a <font> is\n"
        "FACE,POINTS,WEIGHT (Tahoma,8,700).\n"
        "Exit code: 0 all steps passed, 1 a step failed, 2 bad command line.\n";
    return usage;
}

}  // namespace carrow_driver
