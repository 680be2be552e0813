; Every one of the 52 entries called through the EntryTable with its argument list: the host
; checks after each call that the entry removed exactly its argument bytes, that BP and DS are
; its own again, and the results that entries hand back in AX, DX:AX or host memory.
%include "host_program.inc"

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

; Before the arguments: remember SP and name the entry in the result block.
%macro  begin 1
        mov     [sp_before], sp
        mov     word [detail], %1
%endmacro

; A far call to entry %1 through the entry table, which must remove %2 bytes. Its AX and DX land
; in ret_ax and ret_dx.
%macro  call_entry 2
        mov     [sp_pushed], sp
        les     bx, [table]
        mov     ax, [es:bx + 2*%1]
        mov     [target], ax
        mov     [target+2], es
        push    ds
        pop     es
        call    far [target]
        mov     [ret_ax], ax
        mov     [ret_dx], dx
        mov     ax, sp
        sub     ax, [sp_pushed]
        expect_ax %2, 1                 ; bytes removed
        mov     ax, sp
        expect_ax [sp_before], 2        ; the host's SP as before the pushes
        expect_frame_kept 3
%endmacro

start:
        mov     [init_ptr+2], ax
        mov     bp, BP_MARKER
        cld
        ; The hand-shake, without resize and sign-on; the table's far address comes back.
        mov     word [pb+6], 0A55Ah
        begin   0FFh
        FAR     pb
        mov     [sp_pushed], sp
        call    far [init_ptr]
        mov     ax, sp
        expect_ax [sp_before], 2
        mov     ax, [pb+2]
        mov     [table], ax
        mov     ax, [pb+4]
        mov     [table+2], ax

        begin   0                       ; OpenGraphics(&segment, maxScale 4, &status)
        FAR     wb_segment
        W       4
        FAR     status
        call_entry 0, 10
        mov     ax, [ret_ax]
        expect_ax 0, 10
        mov     al, [status]
        mov     ah, [status+1]
        expect_ax 0EE00h, 11            ; status 0, the byte behind it untouched
        mov     ax, [wb_segment+2]
        expect_ax 0EEEEh, 12            ; nothing behind the segment word

        begin   4                       ; GetWorkBuffer: DX:AX = segment:0
        call_entry 4, 0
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

        begin   5                       ; ShowSignOn
        call_entry 5, 0

        begin   6                       ; GetScreenLimits(&lastColumn, &lastRow)
        FAR     last_column
        FAR     last_row
        call_entry 6, 8
        mov     ax, [last_column]
        expect_ax 639, 16
        mov     ax, [last_row]
        expect_ax 399, 17

        begin   8                       ; SetColor(0105h): only the low byte counts
        W       0105h
        call_entry 8, 2
        begin   7                       ; GetColor: AL
        call_entry 7, 0
        mov     ax, [ret_ax]
        mov     ah, 0
        expect_ax 5, 18

        begin   10                      ; SetScale(2)
        W       2
        call_entry 10, 2
        begin   9                       ; GetScale: AX
        call_entry 9, 0
        mov     ax, [ret_ax]
        expect_ax 2, 19
        begin   10
        W       1
        call_entry 10, 2

        begin   11                      ; SetClipWindow(0, 0, 639, 399)
        W       0
        W       0
        W       639
        W       399
        call_entry 11, 8
        begin   12                      ; SetOrigin(0, 0)
        W       0
        W       0
        call_entry 12, 4
        begin   14                      ; SetCursorStyle(1, 10)
        W       1
        W       10
        call_entry 14, 4
        begin   13                      ; SetCursor(show, 100, 100)
        W       1
        W       100
        W       100
        call_entry 13, 6
        begin   13                      ; SetCursor(hide, 100, 100)
        W       0
        W       100
        W       100
        call_entry 13, 6
        begin   15                      ; SaveState
        call_entry 15, 0
        begin   16                      ; RestoreState
        call_entry 16, 0
        begin   17                      ; DrawArc(200, 200, 250, 200, 200, 150, 20, 3)
        W       200
        W       200
        W       250
        W       200
        W       200
        W       150
        W       20
        W       3
        call_entry 17, 16
        begin   18                      ; NoOperation(1, 2, 3)
        W       1
        W       2
        W       3
        call_entry 18, 6
        begin   19                      ; BoldLine(10, 10, 50, 10)
        W       10
        W       10
        W       50
        W       10
        call_entry 19, 8
        begin   20                      ; BoldLineRel(0, 20)
        W       0
        W       20
        call_entry 20, 4
        begin   21                      ; DrawOval(100, 100, 20, 10, outline)
        W       100
        W       100
        W       20
        W       10
        W       0
        call_entry 21, 10
        begin   22                      ; DrawOvalRel(10, 10, 5, 5, filled)
        W       10
        W       10
        W       5
        W       5
        W       1
        call_entry 22, 10
        begin   23                      ; DashedLine(10, 30, 100, 30)
        W       10
        W       30
        W       100
        W       30
        call_entry 23, 8
        begin   24                      ; DashedLineRel(0, 10)
        W       0
        W       10
        call_entry 24, 4
        begin   25                      ; DotGrid(50)
        W       50
        call_entry 25, 2
        begin   26                      ; DotGridAt(50, 5, 5)
        W       50
        W       5
        W       5
        call_entry 26, 6
        begin   27                      ; PlotPoints(3, &points)
        W       3
        FAR     points
        call_entry 27, 6
        begin   28                      ; Line(10, 20, 30, 50)
        W       10
        W       20
        W       30
        W       50
        call_entry 28, 8
        begin   29                      ; LineRel(5, 5)
        W       5
        W       5
        call_entry 29, 4
        begin   30                      ; MoveTo(100, 100)
        W       100
        W       100
        call_entry 30, 4
        begin   31                      ; MoveRel(1, 0)
        W       1
        W       0
        call_entry 31, 4
        begin   32                      ; PutImageRel(&image, 2 rows, 1 byte, 0, 0, 7, 1, 0)
        FAR     image
        W       2
        W       1
        W       0
        W       0
        W       7
        W       1
        W       0
        call_entry 32, 18
        begin   33                      ; DrawCText(10, &cstring, 50, 300)
        W       10
        FAR     cstring
        W       50
        W       300
        call_entry 33, 10
        begin   34                      ; DrawCTextRel(10, &cstring, 0, 10)
        W       10
        FAR     cstring
        W       0
        W       10
        call_entry 34, 10
        begin   35                      ; DrawCTextSized(10, &cstring, 50, 320, 16)
        W       10
        FAR     cstring
        W       50
        W       320
        W       16
        call_entry 35, 12
        begin   36                      ; DrawCTextSizedRel(10, &cstring, 0, 20, 16)
        W       10
        FAR     cstring
        W       0
        W       20
        W       16
        call_entry 36, 12
        begin   37                      ; DrawText(&lstring, 50, 340)
        FAR     lstring
        W       50
        W       340
        call_entry 37, 8
        begin   38                      ; DrawTextRel(&lstring, 0, 10)
        FAR     lstring
        W       0
        W       10
        call_entry 38, 8
        begin   39                      ; DrawTextSized(&lstring, 50, 360, 16)
        FAR     lstring
        W       50
        W       360
        W       16
        call_entry 39, 10
        begin   40                      ; DrawTextSizedRel(&lstring, 0, 20, 16)
        FAR     lstring
        W       0
        W       20
        W       16
        call_entry 40, 10
        begin   41                      ; ThickLine(300, 50, 400, 80, 5, square ends)
        W       300
        W       50
        W       400
        W       80
        W       5
        W       0
        call_entry 41, 12
        begin   42                      ; ThickLineRel(20, 20, 5, round ends)
        W       20
        W       20
        W       5
        W       1
        call_entry 42, 8
        begin   43                      ; EraseRect(500, 10, 520, 20)
        W       500
        W       10
        W       520
        W       20
        call_entry 43, 8
        begin   44                      ; FillRect(500, 30, 520, 40)
        W       500
        W       30
        W       520
        W       40
        call_entry 44, 8
        begin   45                      ; InvertRect(500, 10, 520, 40)
        W       500
        W       10
        W       520
        W       40
        call_entry 45, 8
        begin   46                      ; SetHighlightXorMode
        call_entry 46, 0
        begin   48                      ; SetXorMode
        call_entry 48, 0
        begin   47                      ; SetNormalMode
        call_entry 47, 0
        begin   49                      ; SaveRect(0, 0, 31, 15)
        W       0
        W       0
        W       31
        W       15
        call_entry 49, 8
        begin   50                      ; RestoreRect
        call_entry 50, 0
        begin   51                      ; DumpBand(0, 8 rows, &band)
        W       0
        W       8
        FAR     band
        call_entry 51, 8
        mov     ax, [band+6]
        expect_ax 0EEEEh, 20            ; nothing behind the 6-byte descriptor

        begin   3                       ; ReleaseBuffers
        call_entry 3, 0
        begin   4                       ; GetWorkBuffer with none allocated: 0:0
        call_entry 4, 0
        mov     ax, [ret_ax]
        expect_ax 0, 21
        mov     ax, [ret_dx]
        expect_ax 0, 22
        mov     byte [status], 0FFh
        begin   2                       ; OpenBuffers(&segment, maxScale 1, &status)
        FAR     wb_segment
        W       1
        FAR     status
        call_entry 2, 10
        mov     ax, [ret_ax]
        expect_ax 0, 23
        mov     al, [status]
        mov     ah, 0
        expect_ax 0, 24
        begin   1                       ; CloseGraphics
        call_entry 1, 0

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
