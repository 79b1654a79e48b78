// Loops in their compact form against the same loops walked as trees: every
// program must leave the same value, the same message and the same
// variables either way, above all where the compact code hands a statement
// back to the tree (strings, unset variables, failing operators, calls).
#include <gtest/gtest.h>

#include <string>

#include "code/Code_Compact.h"
#include "lang_util.h"

using namespace lang_test;

namespace {

class CompactLoops : public LanguageTest {
protected:
  void TearDown() override {
    SetCompactLoops(true);
    LanguageTest::TearDown();
  }

  // What a run of a program left: its value or message, the errors it
  // showed, the variables of self and other, and the global ones.
  std::string Trace(const std::string& program, bool compact) {
    SetCompactLoops(compact);
    self_.variables.Clear();
    other_.variables.Clear();
    g_GlobalVariables.Clear();
    self_.x = 3;
    other_.x = 5;
    g_Settings.DisplayErrors = true;
    const Outcome o = Run(program);
    std::string out = o.ran ? "value " + Describe(o.value) : "error " + Visible(o.error);
    for (const std::string& shown : ShownMessages()) out += " shown " + Visible(shown);
    for (const CVariableList* list : {&self_.variables, &other_.variables, &g_GlobalVariables}) {
      out += " |";
      for (const RVariable& v : list->items()) {
        out += " " + VariableName(v.id) + "=" + Describe(v.value);
        for (size_t r = 0; r < v.rows.size(); ++r)
          for (size_t c = 0; c < v.rows[r].size(); ++c)
            out += " [" + std::to_string(r) + "," + std::to_string(c) + "]=" + Describe(v.rows[r][c]);
      }
    }
    return out;
  }

  void ExpectSame(const std::string& program) {
    const std::string tree = Trace(program, false);
    const std::string compact = Trace(program, true);
    EXPECT_EQ(compact, tree) << "program: " << program;
  }
};

// Programs that run the same loops while their variables change kind,
// turn up unset, or make operators and calls fail.
const char* const kPrograms[] = {
    // Plain reals all the way, with every operator and condition kind.
    "var i, j, s; s = 0; for (i = 0; i < 50; i += 1) for (j = 0; j <= i; j += 3) s += i * j mod 7 - i div 3; return s",
    "var i, s; s = 1; i = 0; while (i != 12) { s = (s * 3 + i) & 1023 | 5 ^ i << 1 >> 1; i += 1 } return s",
    "var s; s = 0; do { s += 0.1 } until (s >= 1) return s",
    "var n, s; n = 0; s = 0; repeat (9.5) { n += 1; s -= n / 4 } return s",
    "var i, s; s = 0; for (i = 0; i < 10; i += 1) { if (!(i mod 2)) s += -i else if (i > 6 xor i < 2) s *= 2 } return s",
    "var i, s; s = 0; for (i = 0; i < 10; i += 1) { if (i > 3 and i < 8 or i == 0) s += 1 } return s",
    "var i; x = 0; for (i = 0; i < 5; i += 1) { x += i; y = x * 2; other.x += y } return x",
    // Values copied from one variable to another, also when one holds a text.
    "var i, s, t, u; s = 0; t = 1; for (i = 0; i < 6; i += 1) { u = i; s += u; t *= u + 1; s -= t; hp = s; "
    "other.hp = u; u = t; a[u mod 4] = s; hp -= u } return s + t + a[1] + hp",
    "var i, s, u; s = 0; for (i = 0; i < 6; i += 1) { u = i; if (i == 3) u = 'x'; s = u; t = s } return t",
    // A for loop's step and test on its counter, counting up and down, and
    // with the counter changing kind in the body.
    "var i, s; s = 0; for (i = 0; i <= 10; i += 2.5) s += i; for (i = 10; i >= 0; i -= 3) s = s * 2 + i; "
    "for (i = 10; i > 0; i -= 4) s -= i; for (i = 0.5; i < 3; i += 1) s += i; return s",
    "var i, n; n = 0; for (i = 0; i < 5; i += 1) { n += 1; if (n == 3) i = '2' } return n",
    "var i, n; n = 0; for (i = 0; i < 5; i += 1) { n += 1; if (n == 2) i = 3.5 } return n + i",
    // Arrays of `var` slots and of self, with one and two indices, grown
    // while the loop runs; indices are rounded.
    "var a, b, i, j, s; s = 0; for (i = 0; i < 4; i += 1) for (j = 0; j < 3; j += 1) b[i, j] = i * 10 + j; "
    "for (i = 3; i >= 0; i -= 1) for (j = 0; j < 3; j += 1) s = s * 7 + b[i, j]; "
    "for (i = 0; i < 6; i += 1) a[i * 1.5] = i; for (i = 0; i < 9; i += 1) s += a[i]; return s",
    "var i; for (i = 0; i < 5; i += 1) { c[i] = i * i; d[0, i] = c[i] } return d[4] + c[3]",
    "var i, s; s = 0; for (i = 0; i < 5; i += 1) s += e[i]; return s",
    "var a, i; for (i = 0; i < 5; i += 1) a[i - 2] = i; return a[0]",
    "var a, i; for (i = 31998; i < 32002; i += 1) a[i] = i; return i",
    // Variables that change kind: a statement whose checks fail runs
    // through the tree, many times over.
    "var i, v, r; for (i = 0; i < 40; i += 1) { v = i; if (i mod 2) v = string(i); r = v + v } return r",
    "var i, t; t = ''; for (i = 0; i < 20; i += 1) { t += 'x'; n = i } return t + string(n)",
    "var i, s; s = 0; for (i = 0; i < 10; i += 1) { if (i == 5) s = 'a'; s += 1 } return s",
    "var i, s; s = 0; for (i = 0; i < 10; i += 1) { if (i == 5) s = 'a'; s = s + 'b' } return s",
    "var i, n; n = 0; i = 0; while (i < 5) { n += 1; if (n == 3) i = '2'; i += 1 } return n",
    "var i, k, s; s = 0; for (i = 0; i < 5; i += 1) { if (i > 2) k = i; s += k } return s",
    "var i, s; s = 0; for (i = 0; i < 10; i += 1) s += i / (i - 4); return s",
    "var i, s; s = 0; for (i = 0; i < 10; i += 1) s += i mod (i - 4); return s",
    "var i, s; s = 0; for (i = 0; i < 10; i += 1) s /= i - 3; return s",
    "var i; for (i = 0; i < 5; i += 1) { if (i == 3) x = 'p'; y = x + 1 } return y",
    // Calls as statements, as sources of assignments and in conditions,
    // with results that are no reals.
    "var t, i, c, s; t = 'abcabc'; s = ''; for (i = 0; i < string_length(t); i += 1) { c = string_char_at(t, i + 1); "
    "if (c == 'b') s += c; } return s",
    "var t, i, n; t = 'abcabc'; n = 0; for (i = 1; string_char_at(t, i) != 'c'; i += 1) n += 1; return n",
    "var t, i; t = 'a1'; i = 0; while (i < string_char_at(t, 2)) i += 1; return i",
    "var t, i; t = '12'; i = 0; while (string_char_at(t, 1) > i) i += 1; return i",
    "var l, i, s; l = ds_list_create(); for (i = 0; i < 20; i += 1) ds_list_add(l, i * 3); s = 0; "
    "for (i = 0; i < ds_list_size(l); i += 1) s += ds_list_find_value(l, i); ds_list_destroy(l); return s",
    "var l, i, s; l = ds_list_create(); s = 0; for (i = 0; i < 5; i += 1) { ds_list_add(l, string(i)); "
    "s += ds_list_find_value(l, i) } return s",
    "var l, i, s; l = ds_list_create(); s = 10; for (i = 0; i < 3; i += 1) s /= ds_list_size(l); return s",
    "var i, s; s = 0; for (i = 0; i < 5; i += 1) s = string_length(s); return s",
    "var i, s, u; s = 0; for (i = 0; i < 5; i += 1) s += string_length(u); return s",
    "var l, i; l = ds_list_create(); for (i = 0; i < 3; i += 1) ds_list_add(l, i); return 0",
    "var i; for (i = 0; i < 3; i += 1) string_length('abc')",
    "var i, s; s = 0; for (i = 0; i < 3; i += 1) { s = 'q'; if (s) i += 1 } return i",
    "var i; for (i = 0; i < 3; i += 1) if (string_length('ab')) x += 1; return x",
    "var i; i = 0; while (string_char_at('ab', 1)) i += 1; return i",
    // Statuses of statements the tree runs inside the loop.
    "var i, n; n = 0; for (i = 0; i < 10; i += 1) { switch (i) { case 3: continue; case 6: break; default: n += 1 } "
    "if (i == 8) break } return n",
    "var i, n; n = 0; for (i = 0; i < 5; i += 1) { with (other) { if (i == 3) break; x += 1 } n += 1 } return n",
    "var i, n; n = 0; repeat (4) { for (i = 0; i < 3; break) n += 1 } return n",
    "var i, n; n = 0; repeat (4) { for (i = 0; i < 3; continue) n += 1 } return n",
    "var i; for (i = 0; i < 5; i += 1) if (i == 2) exit; x = 9",
    "var i; for (i = 0; i < 5; i += 1) if (i == 2) return i * 10; return -1",
    "var i; for (i = 0; i < 5; i += 1) { a = i; if (i == 3) { b = 'z'; break } }",
    "var i; repeat ('2') i += 1",
    // Texts of more than one character that conditions and counts hold for
    // a moment (the leak checker sees any that are not let go).
    "var i; i = 0; while (string_copy('abc', 1, 2)) i += 1; return i",
    "var i; i = 0; repeat (string_copy('12', 1, 2)) i += 1; return i",
    "var i; for (i = 0; 'a'; i += 1) {}",
    "var i, k; k = 0; while (i < 3) { i += 1; k += 1; if (k > 5) break } return k",
    "var i; for (i = 0; i < global.top; i += 1) x += 1; return x",
    "var i; global.top = 4; for (i = 0; i < global.top; i += 1) global.top -= 0.5; return i",
    "var i; for (i = 0; i < 4; i += 1) hp += i; return hp",
    // Built-ins with quick forms for plain reals: what they give, what they
    // leave in the structures, and every case they hand to the full call
    // (texts, missing structures, positions outside, keys within the
    // comparison's tolerance).
    "var m, i, s; m = ds_map_create(); for (i = 0; i < 40; i += 1) ds_map_add(m, i, i * 2); "
    "for (i = 0; i < 40; i += 1) ds_map_replace(m, i, ds_map_find_value(m, i) + 1); ds_map_replace(m, 7, 'x'); "
    "ds_map_add(m, 'k', 3); s = ''; for (i = -2; i < 45; i += 1) s += string(ds_map_find_value(m, i)) + "
    "string(ds_map_exists(m, i)) + ','; return s + string(ds_map_find_value(m, 'k'))",
    "var m, i, s; m = ds_map_create(); for (i = 0; i < 30; i += 1) ds_map_add(m, i / 10, i); s = 0; "
    "for (i = 0; i < 30; i += 1) s += ds_map_find_value(m, i / 10 + 0.0000000001) * ds_map_exists(m, 0.3); return s",
    "var l, i, s; l = ds_list_create(); for (i = 0; i < 10; i += 1) ds_list_add(l + 0.4, i); "
    "for (i = -1; i < 12; i += 1) ds_list_replace(l, i, i * i); ds_list_replace(l, 4, 'x'); s = ''; "
    "for (i = -1; i < 12; i += 1) s += string(ds_list_find_value(l, i)) + ','; return s",
    "var i, s; s = 0; for (i = 0; i < 3; i += 1) s += ds_list_size(i + 5000); return s",
    "var i, s; s = 0; for (i = 0; i < 3; i += 1) ds_map_replace(i + 5000, 1, 2); return s",
    "var l, m, i, s; l = ds_list_create(); for (i = 0; i < 3; i += 1) ds_list_add(l, i); ds_list_destroy(l); "
    "s = 0; for (i = 0; i < 3; i += 1) s += ds_list_size(l); m = ds_list_create(); ds_list_add(m, 7); "
    "for (i = 0; i < 3; i += 1) s += ds_list_size(l) * 10 + ds_list_find_value(m, 0); return s",
    "var g, i, s; g = ds_grid_create(4, 3); for (i = 0; i < 14; i += 1) ds_grid_set(g, i mod 5, i div 4, i); "
    "ds_grid_set(g, 1, 1, 'q'); s = ''; for (i = 0; i < 14; i += 1) s += string(ds_grid_get(g, i mod 4, i div 4)); "
    "return s",
    "var l, i; l = ds_list_create(); ds_list_add(l, 5); for (i = 0; i < 3; i += 1) ds_list_size(l)",
    "var l, i; l = ds_list_create(); x = 4; for (i = 0; i < 3; i += 1) { x = 2; ds_list_add(l, i) }",
    // Counters of repeat loops live while conditions fall back to the tree.
    "var k, s, u; s = 0; repeat (3) { repeat (2) { k = 0; while (u < 3 and k < 2) k += 1; s += k + 1 } } return s",
    "var i; hp = 1; other.hp = 2; for (i = 0; i < 6; i += 1) { hp += i; other.hp *= hp; with (other) hp -= other.hp } "
    "return hp + other.hp",
};

}  // namespace

TEST_F(CompactLoops, LeaveWhatTheTreeLeaves) {
  for (const char* program : kPrograms) ExpectSame(program);
  // Unset variables read as 0 under the game setting.
  g_Settings.UninitializedIsZero = true;
  for (const char* program : kPrograms) ExpectSame(program);
}

TEST_F(CompactLoops, ScriptsWithLoopsLeaveTheirValuesAndArguments) {
  AddScript("sum_to", "var i, s; s = 0; for (i = 1; i <= argument0; i += 1) s += i * argument1; return s");
  AddScript("last", "var i; for (i = 0; i < argument0; i += 1) { r = i; if (argument1 == i) exit }");
  AddScript("fill", "var i; for (i = 0; i < argument1; i += 1) ds_list_add(argument0, i * argument2); "
                    "return ds_list_size(argument0) + ds_list_find_value(argument0, argument1 - 1)");
  AddScript("deep", "var i; if (argument0 <= 0) return 1; for (i = 0; i < 2; i += 1) r += deep(argument0 - 1); return r");
  CompileAllScripts();
  for (const char* program :
       {"return sum_to(10, 2) + sum_to(0, 1)", "return sum_to('a', 1)", "return sum_to(4, 'b')",
        "return last(5, 2)", "return last(5, -1)", "r = 0; return deep(5)", "return deep(3)",
        "var l; l = ds_list_create(); fill(l, 5, 2); return fill(l, 3, 1)", "return fill(ds_list_create(), 3, 'a')",
        "return fill(5000, 2, 1)", "var i, u; r = 0; for (i = 0; i < 3; i += 1) r += sum_to(u, 1); return r",
        "var i, t; t = 0; for (i = 0; i < 3; i += 1) { t = last(i, 1) + sum_to(i, 2); } return t",
        "var i; r = 0; for (i = 0; i < 3; i += 1) r += sum_to(string_length(string(i * 10)), i); return r"})
    ExpectSame(program);
}
