// The built-in variables of the room's drawing and of the caption display.
#pragma once

// background_color to view_object, in table order.
void RegisterRoomVariables();
// show_score to caption_health, in table order.
void RegisterCaptionVariables();
