; The machine's services as a guest program meets them: DOS memory and print string through
; int 21h with the carry in FLAGS, the display BIOS through int 18h and the mode port 6Ah. The
; program only records what came back; the test compares it with the models.
%include "guest_program.inc"

; Stores AX, BX and the carry flag (0 or 1) at out[%1].
%macro  record 1
        mov     [out + 6*%1], ax
        mov     [out + 6*%1 + 2], bx
        mov     ax, 0
        adc     ax, 0
        mov     [out + 6*%1 + 4], ax
%endmacro

start:
        cld
        mov     bx, 10h                 ; 48h: 16 paragraphs
        mov     ah, 48h
        int     21h
        mov     [block], ax
        record  0
        mov     bx, 0FFFFh              ; 48h: far too much
        mov     ah, 48h
        int     21h
        record  1
        mov     es, [block]             ; 4Ah: shrink to 8 paragraphs
        mov     bx, 8
        mov     ah, 4Ah
        int     21h
        record  2
        mov     es, [block]             ; 49h: free it
        mov     ah, 49h
        int     21h
        record  3
        mov     ax, 1234h               ; 49h: no block there
        mov     es, ax
        mov     ah, 49h
        int     21h
        record  4
        push    ds
        pop     es
        mov     dx, text                ; 09h: print string
        mov     ax, 0900h
        int     21h
        record  5
        mov     ah, 40h                 ; graphics display on
        int     18h
        mov     ah, 42h                 ; 640 x 400, colour, bank 0
        mov     ch, 0C0h
        int     18h
        mov     al, 01h                 ; 16-colour operation
        out     6Ah, al
        mov     word [result], 0
        jmp     finish

data_start:
out:    times 6*6 db 0EEh               ; AX, BX, carry of each DOS call
block:  dw      0
text:   db      "hello from the guest$"
