if (room == rm_a) show_debug_message('keeper in a') else show_debug_message('keeper in b');
