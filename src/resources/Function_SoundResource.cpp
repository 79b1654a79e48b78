/*
 * Connects the sound-resource functions of the language to `g_Sounds`. Discard and restore act
 * only on a sound that exists. Replace and delete report a missing sound, leave the result unset,
 * and otherwise return the flag from `ReplaceSound` or `DeleteSound`.
 */
#include "resources/Function_SoundResource.h"

#include "resources/Function_Lookup.h"
#include "resources/Sound_Main.h"

namespace {

using namespace resource_functions;

void F_SoundDiscard(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // A missing sound is ignored; otherwise `Discard` runs on it.
  if (CSound* sound = args::Resource(g_Sounds, args[0])) sound->Discard();
}

void F_SoundRestore(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // `Load` is called on the existing sound; nothing happens for a missing one.
  if (CSound* sound = args::Resource(g_Sounds, args[0])) sound->Load();
}

void F_SoundAdd(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // The arguments are file, kind and the preload flag. `AddSound`'s index is returned with no
  // check here.
  args::Return(result, AddSound(args::Text(args[0]), args::Int(args[1]), args::Flag(args[2])));
}

void F_SoundReplace(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  if (!args::Resource(g_Sounds, args[0], "Trying to replace non-existing sound.")) return;
  // The replacement takes the same three arguments as `sound_add`, after the index.
  args::ReturnFlag(result, ReplaceSound(args::Int64(args[0]), args::Text(args[1]), args::Int(args[2]), args::Flag(args[3])));
}

void F_SoundDelete(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  if (!args::Resource(g_Sounds, args[0], "Trying to delete non-existing sound.")) return;
  // The message comes before the delete, so `DeleteSound` runs only for a sound that exists.
  args::ReturnFlag(result, DeleteSound(args::Int64(args[0])));
}

}  // namespace

void RegisterSoundResourceFunctions() {
  RegisterLookupFunctions<g_Sounds>("sound");
  RegisterFunction("sound_get_kind", GetField<g_Sounds, &CSound::kind>, 1);
  RegisterFunction("sound_get_preload", GetField<g_Sounds, &CSound::preload>, 1);
  RegisterFunction("sound_discard", F_SoundDiscard, 1);
  RegisterFunction("sound_restore", F_SoundRestore, 1);
  RegisterFunction("sound_add", F_SoundAdd, 3);
  RegisterFunction("sound_replace", F_SoundReplace, 4);
  RegisterFunction("sound_delete", F_SoundDelete, 1);
}
