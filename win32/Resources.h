/*
 * Numbers must stay distinct within a resource type, and 0 must stay unused for pictures, because
 * PanelStyle takes a picture of 0 as none.
 */
#pragma once

// Resource numbers shared by tavrin.rc and the code.
#define IDI_TAVRIN 1
#define IDP_TOOLS 101
#define IDP_CALCULATOR 102
#define IDP_TELEPHONE 103
#define IDP_EXIT 104
#define IDP_HELP 105
#define IDP_UNIT_ADD 106
#define IDP_UNIT_REMOVE 107
#define IDP_UNIT_INSERT 108
#define IDP_UNIT_CHANGE 109
#define IDP_QUANTITY_ADD 110
#define IDP_QUANTITY_INSERT 111
#define IDP_QUANTITY_CHANGE 112
#define IDP_QUANTITY_REMOVE 113
#define IDP_SPLASH 114
#define IDP_ABOUT 115
#define IDP_SETTINGS_HELP 116
