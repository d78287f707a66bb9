// The designers and object dialogs, registered with the main window's object actions (the
// workbench cannot reach this layer itself).
#pragma once

class TF_main;

void RegisterDesigners(TF_main& window);
