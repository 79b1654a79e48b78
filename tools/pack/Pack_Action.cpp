// Actions in project folders, with the time lines that are made of them.
//
// An action is written in one of three short forms (code, a variable
// assignment, a function call) or in full; every stored field also has a
// key of its own that overrides what the form sets.
#include "Pack_Json.h"
#include "runner/Support_Stream.h"

namespace pack {

namespace {

// The runner keeps eight arguments per action.
constexpr size_t kMaxArguments = 8;

// Reads one action. A short form first sets kind, execution type and arguments; then the generic
// keys, read in order, replace what it set. Throws PackError on mixed forms, on "arguments" with
// code or a variable, on a variable action without "value", and on more than eight arguments or
// kinds.
records::ActionData LoadAction(Fields& f, const CProjectReader& r) {
  records::ActionData a;
  bool code = f.Has("code") || f.Has("code_file");
  bool variable = f.Has("variable");
  bool function = f.Has("function");
  // Having none of the three forms means the full form, where only the keys below set fields.
  if (int(code) + int(variable) + int(function) > 1)
    throw PackError(f.Where() + ": an action is code, a variable or a function, not more than one of them");
  if ((code || variable) && f.Has("arguments"))
    throw PackError(f.Where() + ": \"arguments\" cannot go with \"" + (code ? "code" : "variable") + "\"");

  // Errors of an action without code of its own (a variable action runs
  // "name = value") point at its entry.
  if (!code) r.NoteCode(-1, "game.json", f.Where(), false);
  if (code) {
    std::string text;
    r.Code(f, "code", text);
    // Kind 7 with one kind-1 argument holding the text is the same shape ShortestForm checks for
    // before offering the "code" form back.
    a.kind = 7;
    a.executionType = 2;
    a.argumentCount = 1;
    a.argumentKinds = {1};
    a.argumentTexts = {text};
  } else if (variable) {
    std::string name, value;
    f.Text("variable", name);
    if (!f.Has("value")) throw PackError(f.Where() + ": a variable action needs a \"value\"");
    f.Text("value", value);
    // Kind 6 with name and value as two kind-1 arguments is the shape ShortestForm turns back into
    // "variable" and "value".
    a.kind = 6;
    a.executionType = 2;
    a.mayBeRelative = true;
    a.argumentCount = 2;
    a.argumentKinds = {1, 1};
    a.argumentTexts = {name, value};
  } else if (function) {
    f.Text("function", a.functionName);
    a.kind = 0;
    a.executionType = 1;
    // Giving the choice means the action offers it.
    a.mayBeRelative = f.Has("relative");
    a.mayApplyTo = f.Has("applies_to");
  }

  // Code and variable forms were refused above if "arguments" is given, so argumentTexts is still
  // empty here and this list becomes the whole set. Each argument is noted as text, so an error
  // position can point inside its string.
  if (const json* args = f.List("arguments")) {
    if (args->size() > kMaxArguments) throw PackError(f.Where("arguments") + ": an action has at most 8 arguments");
    for (size_t i = 0; i < args->size(); ++i) {
      const std::string where = f.Where("arguments") + "[" + std::to_string(i) + "]";
      a.argumentTexts.push_back(Fields::ToText((*args)[i], where));
      r.NoteCode(static_cast<int32_t>(i), "game.json", where, true);
    }
    a.argumentCount = static_cast<int32_t>(args->size());
    // Arguments are expressions unless their kinds say otherwise.
    a.argumentKinds.assign(args->size(), 0);
  }
  // Given kinds replace the zeros wholesale, and their count is not matched to the texts;
  // ListActions prints "-" or "no text" for the gaps.
  if (const json* kinds = f.List("argument_kinds")) {
    if (kinds->size() > kMaxArguments)
      throw PackError(f.Where("argument_kinds") + ": an action has at most 8 arguments");
    a.argumentKinds.clear();
    for (const json& k : *kinds) a.argumentKinds.push_back(Fields::ToInt(k, f.Where("argument_kinds")));
  }
  // These keys are read last, so each one overrides the form and the lists; for example,
  // "argument_count" may differ from the number of texts.
  f.Int("argument_count", a.argumentCount);
  f.Int("library_id", a.libraryId);
  f.Int("action_id", a.actionId);
  f.Int("kind", a.kind);
  f.Int("execution_type", a.executionType);
  f.Bool("may_be_relative", a.mayBeRelative);
  f.Bool("question", a.isQuestion);
  f.Bool("may_apply_to", a.mayApplyTo);
  f.Text("code_text", a.codeText);
  if (const json* v = f.Find("applies_to")) a.appliesTo = r.AppliesTo(*v, f.Where("applies_to"));
  f.Bool("relative", a.relative);
  f.Bool("not", a.isNot);
  return a;
}

// Writes the action as a one-action event. Comparing these bytes is how ShortestForm decides that
// an entry reproduces an action.
Bytes ActionBytes(const records::ActionData& a) {
  CStream s;
  records::WriteEvent(s, records::EventData{a});
  return s.TakeBytes();
}

// True only if `j` loads, passes f.Done() and gives exactly `want`; any PackError counts as false.
bool ReadsBackAs(const json& j, const Bytes& want, const CProjectReader& r) {
  try {
    Fields f(j, "action");
    records::ActionData b = LoadAction(f, r);
    f.Done();
    return ActionBytes(b) == want;
  } catch (const PackError&) {
    return false;
  }
}

// Every field of the action under its own key.
json FullForm(const records::ActionData& a, const CProjectWriter& w) {
  // Text fields go from ANSI to UTF-8 for JSON, and "function" is left out when it is empty.
  json j = json::object();
  if (!a.functionName.empty()) j["function"] = AnsiToUtf8(a.functionName);
  json texts = json::array();
  for (const std::string& t : a.argumentTexts) texts.push_back(AnsiToUtf8(t));
  j["arguments"] = std::move(texts);
  j["argument_kinds"] = a.argumentKinds;
  j["argument_count"] = a.argumentCount;
  j["library_id"] = a.libraryId;
  j["action_id"] = a.actionId;
  j["kind"] = a.kind;
  j["execution_type"] = a.executionType;
  j["may_be_relative"] = a.mayBeRelative;
  j["question"] = a.isQuestion;
  j["may_apply_to"] = a.mayApplyTo;
  j["code_text"] = AnsiToUtf8(a.codeText);
  j["applies_to"] = w.AppliesTo(a.appliesTo);
  j["relative"] = a.relative;
  j["not"] = a.isNot;
  return j;
}

// The shortest entry that reads back as the action: the short form that
// fits, with only the keys that the form does not imply.
json ShortestForm(const records::ActionData& a, const CProjectWriter& w) {
  const Bytes want = ActionBytes(a);
  json full = FullForm(a, w);
  std::vector<json> candidates;
  // Copies every full-form key except "arguments" and "function" onto the form's head; the keys
  // that are not needed are pruned later.
  auto shortForm = [&](json head) {
    for (auto it = full.begin(); it != full.end(); ++it)
      if (it.key() != "arguments" && it.key() != "function") head[it.key()] = it.value();
    candidates.push_back(std::move(head));
  };
  if (a.kind == 7 && a.argumentTexts.size() == 1) shortForm(json{{"code", AnsiToUtf8(a.argumentTexts[0])}});
  if (a.kind == 6 && a.argumentTexts.size() == 2)
    shortForm(json{{"variable", AnsiToUtf8(a.argumentTexts[0])}, {"value", AnsiToUtf8(a.argumentTexts[1])}});
  // The full form comes last, as the fallback when no short form reads back the same.
  candidates.push_back(full);

  // The first candidate that reads back is pruned and returned, so a fitting short form wins over
  // the full form.
  for (json& j : candidates) {
    if (!ReadsBackAs(j, want, w.Reader())) continue;
    // Leaving out one key can make another one needless (the relative
    // choice implies that the action offers it), so go on until no key can
    // go.
    for (bool removed = true; removed;) {
      removed = false;
      std::vector<std::string> keys;
      for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
      for (const std::string& key : keys) {
        // The keys that make up the form are never removed.
        if (key == "code" || key == "variable" || key == "value" || key == "function") continue;
        // Each try copies j without one key. A successful removal takes effect at once, so the
        // later keys in the same pass are tried against the smaller object.
        json without = json::object();
        for (auto it = j.begin(); it != j.end(); ++it)
          if (it.key() != key) without[it.key()] = it.value();
        if (ReadsBackAs(without, want, w.Reader())) {
          j = std::move(without);
          removed = true;
        }
      }
    }
    return j;
  }
  // Reached only when not even the full form reproduces the bytes.
  throw PackError("an action (function " + Quote(a.functionName) + ") cannot be written as game.json can hold it");
}

}  // namespace

records::EventData LoadActions(const json& list, const std::string& where, CProjectReader& r) {
  if (!list.is_array()) throw PackError(where + ": expected a list of actions");
  records::EventData actions;
  for (size_t i = 0; i < list.size(); ++i) {
    Fields f(list[i], where + "[" + std::to_string(i) + "]");
    // The index is stored before loading so that code noted during LoadAction is tied to this
    // action.
    r.site.action = static_cast<int32_t>(i);
    actions.push_back(LoadAction(f, r));
    f.Done();
  }
  return actions;
}

json SaveActions(const records::EventData& actions, CProjectWriter& w, const std::string& folder,
                 const std::string& base) {
  json list = json::array();
  for (size_t i = 0; i < actions.size(); ++i) {
    json shortest = ShortestForm(actions[i], w);
    // Long or multi-line code goes into a file of its own.
    json entry = json::object();
    // The raw argument text, not the UTF-8 JSON value, goes to w.Code, under a name such as
    // "step_2" for base "step" and action 2.
    for (auto it = shortest.begin(); it != shortest.end(); ++it) {
      if (it.key() == "code")
        w.Code(entry, "code", actions[i].argumentTexts[0], folder, base + "_" + std::to_string(i));
      else
        entry[it.key()] = it.value();
    }
    list.push_back(std::move(entry));
  }
  return list;
}

void ListActions(const records::EventData& actions, CListing& out) {
  for (size_t i = 0; i < actions.size(); ++i) {
    const records::ActionData& a = actions[i];
    // Only -1 and -2 are given names here; any other value is looked up among the objects.
    std::string appliesTo = a.appliesTo == -1   ? "-1 (self)"
                            : a.appliesTo == -2 ? "-2 (other)"
                                                : out.RefText(a.appliesTo, kObjects);
    out.Line("action " + std::to_string(i))
        << "kind " << a.kind << ", execution_type " << a.executionType << ", library_id " << a.libraryId
        << ", action_id " << a.actionId << ", function " << Quote(a.functionName) << ", code_text "
        << Quote(a.codeText) << ", may_be_relative " << (a.mayBeRelative ? "true" : "false") << ", question "
        << (a.isQuestion ? "true" : "false") << ", may_apply_to " << (a.mayApplyTo ? "true" : "false")
        << ", applies_to " << appliesTo << ", relative " << (a.relative ? "true" : "false") << ", not "
        << (a.isNot ? "true" : "false") << ", argument_count " << a.argumentCount << "\n";
    out.In();
    // The longer of kinds and texts sets the number of rows.
    for (size_t k = 0; k < std::max(a.argumentKinds.size(), a.argumentTexts.size()); ++k) {
      std::ostringstream& line = out.Line("argument " + std::to_string(k));
      line << "kind " << (k < a.argumentKinds.size() ? std::to_string(a.argumentKinds[k]) : std::string("-"));
      line << ", " << (k < a.argumentTexts.size() ? Quote(a.argumentTexts[k]) : std::string("no text")) << "\n";
    }
    out.Out();
  }
}

// ---------------------------------------------------------------- time lines

void LoadResource(Fields& f, CProjectReader& r, records::TimeLineData& out) {
  const json* moments = f.List("moments");
  // A time line without "moments" stays empty.
  if (!moments) return;
  for (size_t i = 0; i < moments->size(); ++i) {
    Fields m((*moments)[i], f.Where("moments") + "[" + std::to_string(i) + "]");
    records::Moment moment;
    if (!m.Has("time")) throw PackError(m.Where() + ": a moment needs its \"time\"");
    m.Int("time", moment.time);
    // Times must strictly increase, which also rules out duplicates: 0, 5, 5 fails at the third
    // moment.
    if (!out.moments.empty() && moment.time <= out.moments.back().time)
      throw PackError(m.Where("time") + ": the moments must come in increasing time");
    // The moment's time goes into the site so that code errors in its actions can be traced to
    // this moment.
    r.site.number = moment.time;
    if (const json* actions = m.Find("actions")) moment.actions = LoadActions(*actions, m.Where("actions"), r);
    m.Done();
    out.moments.push_back(std::move(moment));
  }
}

void SaveResource(json& j, const records::TimeLineData& v, CProjectWriter& w, const std::string& base) {
  json moments = json::array();
  for (const records::Moment& m : v.moments)
    moments.push_back(json{{"time", m.time},
                           {"actions", SaveActions(m.actions, w, "time_lines/" + base, std::to_string(m.time))}});
  j["moments"] = std::move(moments);
}

void ListResource(const records::TimeLineData& v, CListing& out) {
  out.Line("moments") << v.moments.size() << "\n";
  out.In();
  for (size_t i = 0; i < v.moments.size(); ++i) {
    out.Line("[" + std::to_string(i) + "] time " + std::to_string(v.moments[i].time))
        << v.moments[i].actions.size() << " actions\n";
    out.In();
    ListActions(v.moments[i].actions, out);
    out.Out();
  }
  out.Out();
}

}  // namespace pack
