// What the state says once the input events of the step have run.
show_debug_message('key ' + string(keyboard_key) + ' held escape ' + string(keyboard_check(vk_escape)) + ' string "' + keyboard_string + '"');
