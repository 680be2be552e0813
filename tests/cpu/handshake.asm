; The load hand-shake as a caller performs it: a far call to offset 0 of the loaded image with the
; far address of a ParamBlock, once for each kind of caller.
%include "guest_program.inc"

start:
        mov     [init_ptr+2], ax
        mov     bp, BP_MARKER
        cld
        mov     word [magic], 0A55Ah
        mov     word [want_color], 16
        mov     word [detail], 1
        call    handshake
        mov     word [magic], 0A55Bh
        mov     word [detail], 2
        call    handshake
        mov     word [magic], 0
        mov     word [want_color], 0EEEEh  ; the field stays untouched
        mov     word [detail], 3
        call    handshake
        mov     word [magic], 1234h
        mov     word [detail], 4
        call    handshake
        mov     word [detail], 0
        mov     word [result], 0
        jmp     finish

; One hand-shake with [magic]; returns only when every check passed.
handshake:
        mov     ax, 0EEEEh
        mov     [pb+0], ax
        mov     [pb+2], ax
        mov     [pb+4], ax
        mov     [pb+8], ax
        mov     [pb+10], ax     ; a guard word behind the block
        mov     ax, [magic]
        mov     [pb+6], ax
        mov     [sp_before], sp
        push    ds
        mov     ax, pb
        push    ax
        call    far [init_ptr]
        mov     [init_ax], ax
        mov     ax, sp
        expect_ax [sp_before], 1        ; the 4 argument bytes removed
        expect_frame_kept 2
        mov     ax, [init_ax]
        expect_ax 1205, 4               ; resident paragraphs
        mov     ax, [pb+0]
        expect_ax 13, 5                 ; driverCode
        mov     ax, [pb+2]
        expect_ax 73h, 6                ; entryTableAddress offset
        mov     ax, [pb+4]
        expect_ax [init_ptr+2], 7       ; entryTableAddress segment: the load segment
        mov     ax, [pb+6]
        expect_ax [magic], 8            ; callerMagic only read
        mov     ax, [pb+8]
        expect_ax [want_color], 9       ; colorCount
        mov     ax, [pb+10]
        expect_ax 0EEEEh, 10            ; nothing written behind the block
        ; The entry table the block names: entry 0 there is OpenGraphics' code, an int F1h
        ; with index 0.
        les     bx, [pb+2]
        mov     bx, [es:bx]
        mov     ax, [es:bx]
        expect_ax 0F1CDh, 11
        mov     al, [es:bx+2]
        mov     ah, 0
        expect_ax 0, 12
        push    ds
        pop     es
        ret

data_start:
init_ptr:   dw  0, 0            ; far address of the image: load segment, offset 0
magic:      dw  0
want_color: dw  0
sp_before:  dw  0
init_ax:    dw  0
pb:         times 12 db 0
