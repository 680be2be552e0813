; SPDX-License-Identifier: GPL-2.0-or-later
; The speed of the driver's route through DOSBox-X: N calls of a one-pixel Line (a far call
; through the entry table, the image's int F1h trap into the hook and the library, RETF 8)
; against N calls of a do-nothing interrupt handler of DOSBox-X's own (int 2Ah, its DOS network
; interrupt, a callback into C that returns at once), and N of the calling sequence alone
; (the same four pushes and far call, to the image's RETF 8 return stub: no trap), the three in
; turn for several rounds, as DOSBox-X settles its cycles=max pace. The hook's time marks (int
; F1h with AX = 5054h from outside the image) fall before, between and after the loops; the
; bench script reads them from the hook's timing file.
        cpu     8086
        org     100h

N       equ     20000
ROUNDS  equ     20              ; the three loops in turn, twenty times: the fastest round gives
                                ; the times, the median of the rounds the ratios
RETF_8  equ     PC98DRV_RETURN_STUB_8 ; the image's return stub that removes 8 argument bytes

        call    load_driver
        jc      fail
        mov     ax, 15
        call    set_color
        call    whole_screen

        mov     al, PC98DRV_ENTRY_LINE
        call    entry
        mov     ax, [target]
        mov     [line_at], ax
        call    mark
        mov     word [round], ROUNDS
.round:
        mov     ax, [line_at]
        mov     [target], ax
        mov     cx, N
.line:
        mov     ax, 100
        push    ax
        push    ax
        push    ax
        push    ax
        call    far [target]
        loop    .line
        call    mark
        mov     cx, N
.nothing:
        int     2Ah
        loop    .nothing
        call    mark
        mov     word [target], RETF_8
        mov     cx, N
.bare:
        mov     ax, 100
        push    ax
        push    ax
        push    ax
        push    ax
        call    far [target]
        loop    .bare
        call    mark
        dec     word [round]
        jnz     .round
        mov     ax, 4C00h
        int     21h
fail:
        mov     ax, 4C02h
        int     21h

%include "time_mark.inc"

%include "driver.inc"

        align   2
line_at         dw      0
round           dw      0
mark_number     dw      0
                times 256 dw 0
stack_top:
