; Every one of the 52 entries called through the EntryTable with its argument list: the caller
; checks after each call that the entry removed exactly its argument bytes, that BP and DS are
; its own again, and the results that entries hand back in AX, DX:AX or guest memory.
%include "guest_program.inc"

; Arguments, pushed first argument first: a word, or a far address DS:label (segment first).
%macro  W 1
        mov     ax, %1
        push    ax
%endmacro
%macro  FAR 1
        push    ds
        mov     ax, %1
        push    ax
%endmacro

; Before the arguments: remember SP and name the entry in the result block (its number; FFh for
; the hand-shake).
%macro  begin_number 1
        mov     [sp_before], sp
        mov     word [detail], %1
%endmacro
%macro  begin 1
        begin_number PC98DRV_ENTRY_%1
%endmacro

; A far call to entry %1 (its name in entries.inc: LINE_REL) through the entry table, which must
; remove the entry's bytes. Its AX and DX land in ret_ax and ret_dx.
%macro  call_entry 1
        mov     [sp_pushed], sp
        les     bx, [table]
        mov     ax, [es:bx + 2*PC98DRV_ENTRY_%1]
        mov     [target], ax
        mov     [target+2], es
        push    ds
        pop     es
        call    far [target]
        mov     [ret_ax], ax
        mov     [ret_dx], dx
        mov     ax, sp
        sub     ax, [sp_pushed]
        expect_ax PC98DRV_BYTES_%1, 1   ; bytes removed
        mov     ax, sp
        expect_ax [sp_before], 2        ; the caller's SP as before the pushes
        expect_frame_kept 3
%endmacro

start:
        mov     [init_ptr+2], ax
        mov     bp, BP_MARKER
        cld
        ; The hand-shake, without resize and sign-on; the table's far address comes back.
        mov     word [pb+PC98DRV_PARAM_CALLER_MAGIC], 0A55Ah
        begin_number 0FFh
        FAR     pb
        mov     [sp_pushed], sp
        call    far [init_ptr]
        mov     ax, sp
        expect_ax [sp_before], 2
        mov     ax, [pb+PC98DRV_PARAM_ENTRY_TABLE]
        mov     [table], ax
        mov     ax, [pb+PC98DRV_PARAM_ENTRY_TABLE+2]
        mov     [table+2], ax

        begin   OPEN_GRAPHICS                       ; OpenGraphics(&segment, maxScale 4, &status)
        FAR     wb_segment
        W       4
        FAR     status
        call_entry OPEN_GRAPHICS
        mov     ax, [ret_ax]
        expect_ax 0, 10
        mov     al, [status]
        mov     ah, [status+1]
        expect_ax 0EE00h, 11            ; status 0, the byte behind it untouched
        mov     ax, [wb_segment+2]
        expect_ax 0EEEEh, 12            ; nothing behind the segment word

        begin   GET_WORK_BUFFER                       ; GetWorkBuffer: DX:AX = segment:0
        call_entry GET_WORK_BUFFER
        mov     ax, [ret_ax]
        expect_ax 0, 13
        mov     ax, [ret_dx]
        expect_ax [wb_segment], 14
        mov     ax, [wb_segment]
        cmp     ax, 0
        jne     .have_buffer
        mov     word [result], 15
        jmp     finish
.have_buffer:

        begin   SHOW_SIGN_ON                       ; ShowSignOn
        call_entry SHOW_SIGN_ON

        begin   GET_SCREEN_LIMITS                       ; GetScreenLimits(&lastColumn, &lastRow)
        FAR     last_column
        FAR     last_row
        call_entry GET_SCREEN_LIMITS
        mov     ax, [last_column]
        expect_ax 639, 16
        mov     ax, [last_row]
        expect_ax 399, 17

        begin   SET_COLOR                       ; SetColor(0105h): only the low byte counts
        W       0105h
        call_entry SET_COLOR
        begin   GET_COLOR                       ; GetColor: AL
        call_entry GET_COLOR
        mov     ax, [ret_ax]
        mov     ah, 0
        expect_ax 5, 18

        begin   SET_SCALE                      ; SetScale(2)
        W       2
        call_entry SET_SCALE
        begin   GET_SCALE                       ; GetScale: AX
        call_entry GET_SCALE
        mov     ax, [ret_ax]
        expect_ax 2, 19
        begin   SET_SCALE
        W       1
        call_entry SET_SCALE

        begin   SET_CLIP_WINDOW                      ; SetClipWindow(0, 0, 639, 399)
        W       0
        W       0
        W       639
        W       399
        call_entry SET_CLIP_WINDOW
        begin   SET_ORIGIN                      ; SetOrigin(0, 0)
        W       0
        W       0
        call_entry SET_ORIGIN
        begin   SET_CURSOR_STYLE                      ; SetCursorStyle(1, 10)
        W       1
        W       10
        call_entry SET_CURSOR_STYLE
        begin   SET_CURSOR                      ; SetCursor(show, 100, 100)
        W       1
        W       100
        W       100
        call_entry SET_CURSOR
        begin   SET_CURSOR                      ; SetCursor(hide, 100, 100)
        W       0
        W       100
        W       100
        call_entry SET_CURSOR
        begin   SAVE_STATE                      ; SaveState
        call_entry SAVE_STATE
        begin   RESTORE_STATE                      ; RestoreState
        call_entry RESTORE_STATE
        begin   DRAW_ARC                      ; DrawArc(200, 200, 250, 200, 200, 150, 20, 3)
        W       200
        W       200
        W       250
        W       200
        W       200
        W       150
        W       20
        W       3
        call_entry DRAW_ARC
        begin   NO_OPERATION                      ; NoOperation(1, 2, 3)
        W       1
        W       2
        W       3
        call_entry NO_OPERATION
        begin   BOLD_LINE                      ; BoldLine(10, 10, 50, 10)
        W       10
        W       10
        W       50
        W       10
        call_entry BOLD_LINE
        begin   BOLD_LINE_REL                      ; BoldLineRel(0, 20)
        W       0
        W       20
        call_entry BOLD_LINE_REL
        begin   DRAW_OVAL                      ; DrawOval(100, 100, 20, 10, outline)
        W       100
        W       100
        W       20
        W       10
        W       0
        call_entry DRAW_OVAL
        begin   DRAW_OVAL_REL                      ; DrawOvalRel(10, 10, 5, 5, filled)
        W       10
        W       10
        W       5
        W       5
        W       1
        call_entry DRAW_OVAL_REL
        begin   DASHED_LINE                      ; DashedLine(10, 30, 100, 30)
        W       10
        W       30
        W       100
        W       30
        call_entry DASHED_LINE
        begin   DASHED_LINE_REL                      ; DashedLineRel(0, 10)
        W       0
        W       10
        call_entry DASHED_LINE_REL
        begin   DOT_GRID                      ; DotGrid(50)
        W       50
        call_entry DOT_GRID
        begin   DOT_GRID_AT                      ; DotGridAt(50, 5, 5)
        W       50
        W       5
        W       5
        call_entry DOT_GRID_AT
        begin   PLOT_POINTS                      ; PlotPoints(3, &points)
        W       3
        FAR     points
        call_entry PLOT_POINTS
        begin   LINE                      ; Line(10, 20, 30, 50)
        W       10
        W       20
        W       30
        W       50
        call_entry LINE
        begin   LINE_REL                      ; LineRel(5, 5)
        W       5
        W       5
        call_entry LINE_REL
        begin   MOVE_TO                      ; MoveTo(100, 100)
        W       100
        W       100
        call_entry MOVE_TO
        begin   MOVE_REL                      ; MoveRel(1, 0)
        W       1
        W       0
        call_entry MOVE_REL
        begin   PUT_IMAGE_REL                      ; PutImageRel(&image, 2 rows, 1 byte, 0, 0, 7, 1, 0)
        FAR     image
        W       2
        W       1
        W       0
        W       0
        W       7
        W       1
        W       0
        call_entry PUT_IMAGE_REL
        begin   DRAW_C_TEXT                      ; DrawCText(10, &cstring, 50, 300)
        W       10
        FAR     cstring
        W       50
        W       300
        call_entry DRAW_C_TEXT
        begin   DRAW_C_TEXT_REL                      ; DrawCTextRel(10, &cstring, 0, 10)
        W       10
        FAR     cstring
        W       0
        W       10
        call_entry DRAW_C_TEXT_REL
        begin   DRAW_C_TEXT_SIZED                      ; DrawCTextSized(10, &cstring, 50, 320, 16)
        W       10
        FAR     cstring
        W       50
        W       320
        W       16
        call_entry DRAW_C_TEXT_SIZED
        begin   DRAW_C_TEXT_SIZED_REL                      ; DrawCTextSizedRel(10, &cstring, 0, 20, 16)
        W       10
        FAR     cstring
        W       0
        W       20
        W       16
        call_entry DRAW_C_TEXT_SIZED_REL
        begin   DRAW_TEXT                      ; DrawText(&lstring, 50, 340)
        FAR     lstring
        W       50
        W       340
        call_entry DRAW_TEXT
        begin   DRAW_TEXT_REL                      ; DrawTextRel(&lstring, 0, 10)
        FAR     lstring
        W       0
        W       10
        call_entry DRAW_TEXT_REL
        begin   DRAW_TEXT_SIZED                      ; DrawTextSized(&lstring, 50, 360, 16)
        FAR     lstring
        W       50
        W       360
        W       16
        call_entry DRAW_TEXT_SIZED
        begin   DRAW_TEXT_SIZED_REL                      ; DrawTextSizedRel(&lstring, 0, 20, 16)
        FAR     lstring
        W       0
        W       20
        W       16
        call_entry DRAW_TEXT_SIZED_REL
        begin   THICK_LINE                      ; ThickLine(300, 50, 400, 80, 5, square ends)
        W       300
        W       50
        W       400
        W       80
        W       5
        W       0
        call_entry THICK_LINE
        begin   THICK_LINE_REL                      ; ThickLineRel(20, 20, 5, round ends)
        W       20
        W       20
        W       5
        W       1
        call_entry THICK_LINE_REL
        begin   ERASE_RECT                      ; EraseRect(500, 10, 520, 20)
        W       500
        W       10
        W       520
        W       20
        call_entry ERASE_RECT
        begin   FILL_RECT                      ; FillRect(500, 30, 520, 40)
        W       500
        W       30
        W       520
        W       40
        call_entry FILL_RECT
        begin   INVERT_RECT                      ; InvertRect(500, 10, 520, 40)
        W       500
        W       10
        W       520
        W       40
        call_entry INVERT_RECT
        begin   SET_HIGHLIGHT_XOR_MODE                      ; SetHighlightXorMode
        call_entry SET_HIGHLIGHT_XOR_MODE
        begin   SET_XOR_MODE                      ; SetXorMode
        call_entry SET_XOR_MODE
        begin   SET_NORMAL_MODE                      ; SetNormalMode
        call_entry SET_NORMAL_MODE
        begin   SAVE_RECT                      ; SaveRect(0, 0, 31, 15)
        W       0
        W       0
        W       31
        W       15
        call_entry SAVE_RECT
        begin   RESTORE_RECT                      ; RestoreRect
        call_entry RESTORE_RECT
        begin   DUMP_BAND                      ; DumpBand(0, 8 rows, &band)
        W       0
        W       8
        FAR     band
        call_entry DUMP_BAND
        mov     ax, [band+6]
        expect_ax 0EEEEh, 20            ; nothing behind the 6-byte descriptor

        begin   RELEASE_BUFFERS                       ; ReleaseBuffers
        call_entry RELEASE_BUFFERS
        begin   GET_WORK_BUFFER                       ; GetWorkBuffer with none allocated: 0:0
        call_entry GET_WORK_BUFFER
        mov     ax, [ret_ax]
        expect_ax 0, 21
        mov     ax, [ret_dx]
        expect_ax 0, 22
        mov     byte [status], 0FFh
        begin   OPEN_BUFFERS                       ; OpenBuffers(&segment, maxScale 1, &status)
        FAR     wb_segment
        W       1
        FAR     status
        call_entry OPEN_BUFFERS
        mov     ax, [ret_ax]
        expect_ax 0, 23
        mov     al, [status]
        mov     ah, 0
        expect_ax 0, 24
        begin   CLOSE_GRAPHICS                       ; CloseGraphics
        call_entry CLOSE_GRAPHICS

        mov     word [detail], 0
        mov     word [result], 0
        jmp     finish

data_start:
init_ptr:    dw 0, 0            ; load segment:0000
table:       dw 0, 0            ; the EntryTable's far address
target:      dw 0, 0            ; the entry being called
sp_before:   dw 0
sp_pushed:   dw 0
ret_ax:      dw 0
ret_dx:      dw 0
pb:          times 10 db 0
wb_segment:  dw 0, 0EEEEh       ; receives the WorkBuffer segment; a guard word behind
status:      db 0FFh, 0EEh      ; receives the status; a guard byte behind
last_column: dw 0
last_row:    dw 0
band:        times 6 db 0
             dw 0EEEEh
points:      dw 300, 300, 1, 0, 0, 1
image:       db 0F0h, 0Fh
cstring:     db "AB", 0
lstring:     db 2, "AB"
